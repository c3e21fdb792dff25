#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QCoreApplication;
class QTranslator;

// The translation context of every user text and the keyed list of the
// translation files loaded for it. Texts are written in the code as French
// without accents; RJT::tr (from Q_OBJECT) looks them up in the context "RJT"
// of the installed files and gives the source back when there is no entry or
// an empty one. Texts built before Install stay as written. RJT::tr may be
// called from any thread: the installed files do not change after start-up.
class RJT : public QObject {
    Q_OBJECT
public:
    // Without an application, Load and Install refuse.
    explicit RJT(QCoreApplication* application);
    // Deleting a translator takes it out of the application's list.
    ~RJT() override;

    // False when the key is taken or there is no application; otherwise the
    // key gets a translator (kept even when the file does not load) and the
    // result is whether the file loaded.
    bool Load(int key, const QString& path);
    // Installs the key's last translator in the application; false for an
    // unknown key or without an application.
    bool Install(int key);

private:
    QList<int> m_keys;
    QList<QTranslator*> m_translators;
    QCoreApplication* m_application;
};
