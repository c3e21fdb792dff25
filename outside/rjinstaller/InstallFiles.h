#pragma once

#include "base/InstallHandoff.h"

#include <QString>
#include <QStringList>

#include <functional>

// Puts the files that the updater named (with their CRC) from the
// installer's "InstallFiles/" folder into the program folder, all or none:
// each is first copied beside its target, its CRC checked on the copied
// bytes, then all are renamed in with the old files kept until every rename
// succeeded. A named file must be a regular file whose name the update rule
// allows and that is not a setup program; anything else in the folder is
// never looked at.
class C_InstallFiles {
public:
    using Log = std::function<void(const QString&)>;

    // Both folders end with '/'.
    C_InstallFiles(const QString& sourceFolder, const QString& programFolder, QList<S_RJInstallEntry> files,
                   Log log);

    // True when every file is in place (also when there was none); false when
    // one failed: every target is then as it was before, and Reason() says why.
    bool Apply();
    QString Reason() const { return m_reason; }

private:
    struct Swap {
        QString name;
        bool replaced = false;     // an old file was kept aside
    };

    // Logs the failure and keeps the first one as the reason.
    bool Fail(const QString& text);
    bool Stage(const S_RJInstallEntry& file);
    bool SwapIn(const QString& name, QList<Swap>& done);
    void Restore(const QList<Swap>& done);

    QString m_source;
    QString m_program;
    QList<S_RJInstallEntry> m_files;
    Log m_log;
    QString m_reason;
};
