#pragma once

#include "app/InstallSwap.h"
#include "base/InstallHandoff.h"

#include <QString>

#include <functional>

// Puts the files that the updater named (with their CRC) from the
// installer's "InstallFiles/" folder into the program folder, all or none:
// each is read and its CRC checked on the bytes read; the journal names what
// each one will be, then each is read again, one at a time, and staged beside
// its target when it is still that; then all are
// swapped in, each name holding its old or its new file at every instant,
// and the old files go once every swap succeeded. A named file must be a
// regular file whose name the update rule allows and that is not a setup
// program; anything else in the folder is never looked at.
class C_InstallFiles {
public:
    using Log = std::function<void(const QString&)>;

    // The folders end with '/'; `beforeChange` runs before each change to
    // the program folder or the install's journal.
    C_InstallFiles(const QString& sourceFolder, const QString& programFolder, const QString& installerFolder,
                   QList<S_RJInstallEntry> files, Log log, std::function<void()> beforeChange = {});

    // True when every file is in place (also when there was none); false when
    // one failed: every target is then as it was before, and Reason() says why.
    bool Apply();
    QString Reason() const { return m_reason; }

private:
    // Logs the failure and keeps the first one as the reason.
    bool Fail(const QString& text);
    // Reads a named file into `bytes` and checks its CRC.
    bool Read(const S_RJInstallEntry& file, QByteArray& bytes);

    QString m_source;
    QList<S_RJInstallEntry> m_files;
    Log m_log;
    C_RJInstallSwap m_swap;
    QString m_reason;
};
