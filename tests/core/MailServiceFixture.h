#pragma once

// Mail clients through the real backup and restore actions against the HTTPS
// stand-in: the mail scanners and items installed, restores of chosen listing
// lines, and what the service stored rebuilt by outside tools
// (backup_rebuild.py: openssl, gzip).
#include "BackupFixture.h"
#include "ChoiceList.h"
#include "base/CommandIds.h"
#include "mail/ListedMail.h"
#include "mail/MailScanners.h"
#include "support/Process.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>

class MailServiceTest : public BackupTest {
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        InstallMailScannerFactory();
        InstallMailItemFactory();
    }

    // CMD_RESTORE_LIST of the lines into the target ("" for their own place),
    // keeping what is there unless told to replace it, run to its end.
    void Restore(const QString& target, const QStringList& lines, bool replace = false)
    {
        const QString list = Data() + "torestore";
        QFile::remove(list);
        QFile::remove(list + ".idx");
        WriteChoiceList(list, lines);
        C_RJCommand start(CMD_RESTORE_LIST);
        start.AddBool(replace);
        start.AddQString(target);
        start.AddQString(list);
        RunCommand(start);
    }

    // The journal the service received last, its lines.
    QStringList LastJournal()
    {
        int last = 0;
        for (const QString& name : QDir(Folder() + "incoming").entryList({"jnl.*.jnl.gz"}, QDir::Files))
            last = std::max(last, name.section('.', 1, 1).toInt());
        EXPECT_GT(last, 0);
        return SentJournal(last);
    }

    // The stand-in's mail lines, line feeds kept.
    QStringList MailLines()
    {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(ReadAll(Folder() + "listing.txt")).split('\n'))
            if (line.startsWith("1|"))
                lines << line + "\n";
        return lines;
    }

    // The stand-in's mail lines of a folder, what the service stored for them
    // rebuilt (Plain).
    QStringList RebuiltLinesOf(const QString& folder)
    {
        QStringList lines;
        for (const QString& line : MailLines())
            if (line.section('|', 2, 2) == folder)
                lines << line;
        if (!lines.isEmpty())
            Rebuild();
        return lines;
    }

    // What the service stored, deciphered and gunzipped into rebuilt/mail/<reference>.
    void Rebuild()
    {
        const ProgramResult rebuilt = RunPython(
            ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
            {Folder(), kKey1, kKey2, env.Path("rebuilt/")});
        ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    }
    QString PlainPath(const QString& line) { return env.Path("rebuilt/mail/") + line.section('|', 8, 8); }
    QByteArray Plain(const QString& line) { return ReadAll(PlainPath(line)); }
    // The rebuilt messages of the listing's lines by folder and subject, in a
    // form that does not depend on the order they were stored in.
    QMap<QString, QList<QByteArray>> PlainByFolderAndSubject(const QStringList& lines)
    {
        QMap<QString, QList<QByteArray>> stored;
        for (const QString& line : lines)
            stored[line.section('|', 2, 2) + line.section('|', 4, 4)] << Plain(line);
        for (QList<QByteArray>& messages : stored)
            messages = Sorted(messages);
        return stored;
    }
    static QList<QByteArray> Sorted(QList<QByteArray> list)
    {
        std::sort(list.begin(), list.end());
        return list;
    }
};
