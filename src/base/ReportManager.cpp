/*
 * Routes log texts to sinks through one list per level, filled when a sink is added. Accepts is
 * asked at that moment and not again, so a sink's answer has to be settled beforehand. Log and
 * SendLog copy pointers under the mutex and call out after releasing it, so sinks and sender must
 * outlive such calls.
 */
#include "base/ReportManager.h"

void C_RJReportManager::SetId(std::uint32_t headerWord, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_headerWord = headerWord;
    m_name = name;
}

void C_RJReportManager::SetName(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_name = name;
}

void C_RJReportManager::Log(const QString& text, int level)
{
    if (level < 1 || level > kLevels)
        return;
    std::vector<I_RJReporter*> sinks;
    {
        // Copied so that a sink's write (which takes its own lock) runs unlocked here.
        QMutexLocker lock(&m_mutex);
        sinks = m_byLevel[level - 1];
    }
    for (I_RJReporter* sink : sinks)
        sink->Write(text);
}

void C_RJReportManager::AddReporter(I_RJReporter* sink)
{
    if (!sink)
        return;
    QMutexLocker lock(&m_mutex);
    // The sink gets the header word held now; a later SetId on the logger is not passed on, so it
    // belongs before this call.
    sink->SetId(m_headerWord);
    m_all.push_back(sink);
    for (int level = 1; level <= kLevels; ++level) {
        // A sink accepting levels 2 and 3 lands in m_byLevel[1] and m_byLevel[2].
        if (sink->Accepts(level))
            m_byLevel[level - 1].push_back(sink);
    }
}

void C_RJReportManager::SetLevel(int level)
{
    m_level.store(level);
}

int C_RJReportManager::GetLevel()
{
    return m_level.load();
}

void C_RJReportManager::SendLog(const QString& folder, const QString& address)
{
    I_RJReportSender* sender = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        sender = m_sender;
    }
    // Called unlocked, since the sender may use Name() or Reporters(), which lock the same
    // non-recursive mutex.
    if (sender)
        sender->SendLog(*this, folder, address);
}

void C_RJReportManager::SetSender(I_RJReportSender* sender)
{
    QMutexLocker lock(&m_mutex);
    m_sender = sender;
}

std::uint32_t C_RJReportManager::HeaderWord() const
{
    QMutexLocker lock(&m_mutex);
    return m_headerWord;
}

QString C_RJReportManager::Name() const
{
    QMutexLocker lock(&m_mutex);
    return m_name;
}

std::vector<I_RJReporter*> C_RJReportManager::Reporters() const
{
    QMutexLocker lock(&m_mutex);
    return m_all;
}
