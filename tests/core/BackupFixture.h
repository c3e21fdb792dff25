#pragma once

// Backups from the selection to the service stand-in over HTTPS, inside a core
// module without its engine: a tree of real files, the selection, and what the
// service stored rebuilt by outside tools and checked with sha256sum.
#include "BackNetFixture.h"
#include "base/Utils.h"
#include "core/ActionBackup.h"
#include "core/CoreParts.h"
#include "platform/Clock.h"
#include "platform/SystemFacts.h"
#include "routes_script.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/Unshared.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <ctime>
#include <functional>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}


// Virtual time that still moves: a sleep advances the clock at once and
// takes a thousandth of its length for real, so the keep-alive thread's
// 180 seconds pass in about 0.2 s.
class PacedClock final : public plat::Clock {
public:
    PacedClock() { plat::SetClock(this); }
    ~PacedClock() override { plat::SetClock(nullptr); }
    QDateTime Now() override
    {
        QMutexLocker lock(&m_mutex);
        return QDateTime(QDate(2026, 3, 10), QTime(9, 0, 0)).addMSecs(m_ms);
    }
    void Sleep(int ms) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_ms += ms;
        }
        QThread::msleep(qMax(1, ms / 1000));
    }
    qint64 MonotonicMs() override
    {
        QMutexLocker lock(&m_mutex);
        return m_ms;
    }

private:
    QMutex m_mutex;
    qint64 m_ms = 0;
};

// A command as the GUI's recorders keep it: id[first field].
inline QString GuiText(I_RJCommand& command)
{
    QString text = QString::number(command.GetId());
    quint32 u32;
    quint16 u16;
    bool b;
    QString s;
    if (command.GetUInt32(0, u32))
        text += QStringLiteral("[%1]").arg(u32);
    else if (command.GetUInt16(0, u16))
        text += QStringLiteral("[%1]").arg(u16);
    else if (command.GetBool(0, b))
        text += b ? QStringLiteral("[true]") : QStringLiteral("[false]");
    else if (command.GetQString(0, s))
        text += QStringLiteral("[") + s + QStringLiteral("]");
    return text;
}

// What the GUI would receive, one text per command: id[first field].
class GuiRecorder : public RecordingScheduler {
public:
    bool SendCommand(I_RJCommand* command) override
    {
        const QString text = GuiText(*command);
        {
            QMutexLocker lock(&m_mutex);
            m_sent << text;
        }
        if (onSent)
            onSent(text);
        return true;
    }
    // Called on the sending thread after each command is kept.
    std::function<void(const QString&)> onSent;
    QStringList Sent() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_sent);
    }
    void Clear()
    {
        QMutexLocker lock(&m_mutex);
        m_sent.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_sent;
};

class BackupTest : public BackNetTest {
public:
    // The fault table below works on the fixture from outside.
    using BackNetTest::CoreLog;
    using BackNetTest::Data;
    using BackNetTest::Folder;
    using BackNetTest::Logs;
    using BackNetTest::Store;
    using BackNetTest::Tmp;
    using ServiceFixture::service;

    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        BackNetTest::SetUp();
        SetScheduler(&gui);
        ASSERT_TRUE(svc::WriteSettings(account, {{"url_stats", "{base}/cgi/stats.cgi"},
                                                 {"maxsize", "10000000000"},
                                                 {"usedsize", "0"}}));
        Store().Set("clef1", kKey1);
        Store().Set("clef2", kKey2);
        tree = env.Path("tree/");
        QDir().mkpath(tree);
        mounts = std::make_unique<ScopedMountsText>(
            QStringLiteral("/dev/src %1 ext4 rw 0 0\n").arg(env.Root().chopped(1)).toUtf8());
    }
    void TearDown() override
    {
        plat::SetDiskFreeSource(nullptr);
        BackNetTest::TearDown();
    }

    // A file with its content and modification time, local as touch -d reads
    // it (set here rather than by a touch process for each of many files).
    void Put(const QString& relative, const QByteArray& bytes, const char* when = "2026-01-05 10:00:00")
    {
        QDir().mkpath(GetDirPart(tree + relative));
        WriteAll(tree + relative, bytes);
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(when), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ASSERT_TRUE(time.isValid()) << when;
        QFile file(tree + relative);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    static QByteArray Random(int size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator gen(seed);
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
        return bytes;
    }
    static QByteArray Text(int size, int seed)
    {
        QByteArray line = "line " + QByteArray::number(seed) + " of a compressible text file\n";
        return line.repeated(size / line.size() + 1).left(size);
    }
    // The selection: the tree, with `excluded` folders left out.
    void Select(const QStringList& excluded = {})
    {
        QByteArray text("RJ\x01\x01");
        text += "0|0|" + tree.toUtf8() + "\n";
        for (const QString& e : excluded)
            text += "-0|0|" + (tree + e).toUtf8() + "\n";
        WriteAll(Data() + "dossiers.txt", text);
    }
    // sha256sum of every file under the tree, relative names.
    // The folder `prune` is left out (by default the excluded "skip/", which must not come back).
    void TakeManifest(const QString& prune = "skip")
    {
        const ProgramResult r = RunProgram(
            "sh", {"-c", "cd \"$1\" && find . -path \"./$2\" -prune -o -type f -print0 | sort -z | xargs -0 sha256sum",
                   "sh", tree, prune});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        WriteAll(env.Path("manifest"), r.out);
    }
    // Rebuilds the stored tree under `root` (prefix of every stored path) and checks the manifest.
    void CheckRebuild(const QString& root)
    {
        const ProgramResult rebuilt =
            RunPython(ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
                      {Folder(), kKey1, kKey2, root});
        ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
        CheckManifest(root);
    }
    // sha256sum -c of the manifest in the tree placed under `root` (empty: the tree itself).
    void CheckManifest(const QString& root)
    {
        const ProgramResult check =
            RunProgram("sh", {"-c", "cd \"$1\" && sha256sum -c --quiet \"$2\"", "sh", root + tree, env.Path("manifest")});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    }

    // CMD_BACKUP with the type (and the shut-down flag when given), run to its end.
    void Backup(const QString& type = "20", int shutdown = -1)
    {
        gui.Clear();
        service().log().Clear();
        C_RJCommand start(CMD_BACKUP);
        start.AddQString(type);
        if (shutdown >= 0)
            start.AddBool(shutdown == 1);
        RunCommand(start);
    }
    // A backup that runs `change` when it starts its compare: the scan is
    // over, nothing read yet.
    void BackupChangingAtTheCompare(const std::function<void()>& change)
    {
        gui.onSent = [&](const QString& text) {
            if (text == "15[3]")
                change();
        };
        Backup();
        gui.onSent = nullptr;
    }
    // A clone of the registered action of the start command, run to its end.
    void RunCommand(const C_RJCommand& start)
    {
        StartCommand(start);
        ASSERT_TRUE(action && action->wait(QDeadlineTimer(240000)));
    }
    // The same started on its own thread, as `action`; the copy of the
    // command it reads is kept until the next start.
    void StartCommand(const C_RJCommand& start)
    {
        std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(start.GetId()));
        ASSERT_TRUE(prototype);
        action.reset(prototype->Clone());
        started = std::make_unique<C_RJCommand>(start.GetBuffer(), start.GetSize());
        action->Start(started.get(), nullptr);
    }

    // What the service was asked, NOOP left out: the command word with its
    // first parameters, "getlist", or the name of an upload.
    QStringList Requests()
    {
        QStringList out;
        for (const svc::RequestRecord& r : service().log().Requests()) {
            if (r.path == "/cgi/gonogo.cgi") {
                const QString body = Q(r.body).section("&lang=", 0, 0).mid(9);
                if (body.section('&', 0, 0) != "NOOP")
                    out << body;
            } else if (r.path == "/cgi/uploadv4.cgi") {
                for (const svc::Part& p : r.parts)
                    if (p.name == "nom")
                        out << "up " + Q(p.head);
            } else if (r.path == "/cgi/getlist.cgi") {
                out << "getlist";
            }
        }
        return out;
    }
    QStringList GuiOf(const QSet<QString>& prefixes)
    {
        QStringList out;
        for (const QString& s : gui.Sent())
            if (prefixes.contains(s.section('[', 0, 0)))
                out << s;
        return out;
    }
    // The journal as sent, its lines; the local copy must be the same bytes.
    QStringList SentJournal(int action)
    {
        const QString name = QStringLiteral("jnl.%1.jnl").arg(action);
        const ProgramResult r = RunProgram("gzip", {"-dc", Folder() + "incoming/" + name + ".gz"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, ReadAll(Logs() + name));
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
    static QStringList Keys(const QStringList& lines)
    {
        QStringList keys;
        for (const QString& l : lines)
            keys << l.section('|', 0, 0);
        return keys;
    }
    QString Key(const QString& relative) { return "0|0|" + tree + relative; }
    // The last request, without the action number.
    QString EndWord() { return Requests().last().section("&action=", 0, 0); }
    QStringList Uploads() { return Requests().filter(QRegularExpression("^up ")); }
    // Each stored path once: nothing was sent twice.
    void ExpectStoredOnce()
    {
        QStringList names;
        for (const QByteArray& line : ReadAll(Folder() + "listing.txt").split('\n'))
            if (!line.isEmpty())
                names << QString::fromUtf8(line).section('|', 2, 2);
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << names.join(',').toStdString();
    }

    const QString kKey1 = QStringLiteral("K1abcdef");
    const QString kKey2 = QStringLiteral("K2ghijkl");
    PacedClock clock;
    GuiRecorder gui;
    QString tree;
    std::unique_ptr<ScopedMountsText> mounts;
    std::unique_ptr<I_RJAction> action;
    std::unique_ptr<C_RJCommand> started;
};
