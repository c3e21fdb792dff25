/*
 * Replaces a stored list by writing the new one under a temporary name and renaming its data and
 * index files over the target once they pass a check. The caller's fill adds the texts and must
 * return how many it meant to add.
 */
#include "data/StringListReplace.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/StringFile.h"

#include <QFile>

#include <cstdio>

namespace {

constexpr qint64 kRecordBytes = 6;

void LogFailure(const QString& what, const QString& path)
{
    LogText(1, QStringLiteral("-Error-ReplaceStringList() > ") + what + QStringLiteral(" ") + path);
}

// Unlike RenameFile, replaces an existing target.
bool RenameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool ReplaceStringList(const QString& target, const QString& temp, const std::function<quint32(StringFile&)>& fill)
{
    const QString tempIndex = temp + QStringLiteral(".idx");
    quint32 added = 0;
    quint32 kept = 0;
    {
        // The inner block ends the list's life before the check, since its destructor writes the
        // count that completes the index.
        StringFile out(temp, true, false);
        added = fill(out);
        kept = out.GetCount();
    }
    // A list that lost strings or whose index was not closed whole is not put in place.
    qint64 indexSize = -1;
    // Three kept entries need an index of 3 * 6 + 4 = 22 bytes.
    if (kept != added || !FileExists(temp) || !FileSize(tempIndex, indexSize)
        || indexSize != qint64(kept) * kRecordBytes + 4) {
        LogFailure(QStringLiteral("ecriture impossible de"), temp);
        RemoveFile(temp);
        RemoveFile(tempIndex);
        return false;
    }
    if (!RenameOver(temp, target) || !RenameOver(tempIndex, target + QStringLiteral(".idx"))) {
        LogFailure(QStringLiteral("renommage impossible vers"), target);
        return false;
    }
    return true;
}
