/*
 * Keeps keys and translators in two lists matched by index, so Load must precede Install for a
 * key.
 */
#include "base/Translator.h"

#include <QCoreApplication>
#include <QTranslator>

RJT::RJT(QCoreApplication* application) : m_application(application) {}

RJT::~RJT()
{
    qDeleteAll(m_translators);
}

bool RJT::Load(int key, const QString& path)
{
    if (m_keys.lastIndexOf(key) >= 0 || !m_application)
        return false;
    // Both lists grow before the file is read, so a failed load still occupies its key.
    m_keys.append(key);
    auto* translator = new QTranslator;
    m_translators.append(translator);
    return translator->load(path);
}

bool RJT::Install(int key)
{
    const qsizetype index = m_keys.lastIndexOf(key);
    if (index < 0 || !m_application)
        return false;
    QCoreApplication::installTranslator(m_translators.at(index));
    return true;
}
