#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Puts the program files an update left in the installer's "InstallFiles/"
// folder into the program folder, all or none: each is first copied beside
// its target, then all are renamed in with the old files kept until every
// rename succeeded. Only regular files at the top of the folder count, with
// bare names that are not a setup program ("setup*.exe"); links, folders and
// hidden names are skipped with a log line. Applied files leave the folder.
class C_InstallFiles {
public:
    using Log = std::function<void(const QString&)>;

    // Both folders end with '/'.
    C_InstallFiles(const QString& sourceFolder, const QString& programFolder, Log log);

    // True when every file is in place (also when there was none); false when
    // one failed: every target is then as it was before.
    bool Apply();

private:
    struct Swap {
        QString name;
        bool replaced = false;     // an old file was kept aside
    };

    QStringList Candidates() const;
    bool Stage(const QString& name);
    bool SwapIn(const QString& name, QList<Swap>& done);
    void Restore(const QList<Swap>& done, const QStringList& names);

    QString m_source;
    QString m_program;
    Log m_log;
};
