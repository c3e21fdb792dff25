/*
 * Sets up a complete environment for running actions: a local service with one account, a core
 * without an engine, and a recorder in place of the user interface. Tests store items in the
 * account, start an action from a prototype and a command, then compare the recorded command texts
 * and the requests the service logged. The recorder can also stop the sending thread at a chosen
 * command so that a test can act in the middle of a run. Keys, serial and folders must agree
 * between service and core, so SetUp fills both.
 */
#include "ActionFixture.h"

#include "Accounts.h"
#include "app/Module.h"
#include "app_core/Core.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "core/Action.h"
#include "core/CoreParts.h"
#include "data/ToolCipher.h"
#include "net/BackNet.h"
#include "support/NoEngineParts.h"
#include "support/Process.h"
#include "support/Unshared.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <utility>

namespace {

const char kSerial[] = "TEST0001";

// The getters are tried in turn and the first that accepts the field decides its text. If two of
// them accept the same field, their order here settles the result, and expected texts in tests
// depend on it.
QString FieldText(const C_RJCommand& command, quint32 i)
{
    QString text;
    quint64 u64;
    qint64 i64;
    quint32 u32;
    qint32 i32;
    quint16 u16;
    qint16 i16;
    bool b;
    if (command.GetQString(i, text))
        return text;
    if (command.GetBool(i, b))
        return b ? QStringLiteral("true") : QStringLiteral("false");
    if (command.GetUInt64(i, u64))
        return QString::number(u64);
    if (command.GetInt64(i, i64))
        return QString::number(i64);
    if (command.GetUInt32(i, u32))
        return QString::number(u32);
    if (command.GetInt32(i, i32))
        return QString::number(i32);
    if (command.GetUInt16(i, u16))
        return QString::number(u16);
    if (command.GetInt16(i, i16))
        return QString::number(i16);
    // A field that no getter accepts still takes up a place, so the count and order of the fields
    // stay visible.
    return QStringLiteral("?");
}

} // namespace

bool RecordingGui::SendCommand(I_RJCommand* sent)
{
    const C_RJCommand command(sent->GetBuffer(), sent->GetSize());
    QStringList fields;
    for (quint32 i = 0; i < command.GetCount(); ++i)
        fields << FieldText(command, i);
    bool hold = false;
    {
        QMutexLocker lock(&m_mutex);
        // Command 12 with the fields 3 and true is recorded as "12[3,true]", or as "12*[3,true]"
        // if it is an answer. HoldAt needs this exact text.
        m_texts << QString::number(command.GetId()) + (command.IsAnswer() ? QStringLiteral("*") : QString()) +
                       QLatin1Char('[') + fields.join(QLatin1Char(',')) + QLatin1Char(']');
        // Reading and clearing in one step makes the request good for one command only.
        hold = std::exchange(m_holdNext, false);
        if (!m_holdAt.isEmpty() && m_holdAt == m_texts.last()) {
            m_holdAt.clear();
            hold = true;
        }
    }
    // The wait happens after the mutex is given up; otherwise Texts or Clear would block for as
    // long as the sender is held.
    if (hold) {
        // This wakes WaitHeld first; the sending thread then sleeps until Release. The command is
        // already in the list at that point.
        m_held.release();
        m_released.acquire();
    }
    return true;
}

void RecordingGui::HoldNext()
{
    QMutexLocker lock(&m_mutex);
    m_holdNext = true;
}

void RecordingGui::HoldAt(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_holdAt = text;
}

bool RecordingGui::WaitHeld(int ms)
{
    // Success uses up the signal, so each held command answers one wait. False means none was held
    // within ms milliseconds.
    return m_held.tryAcquire(1, ms);
}

void RecordingGui::Release()
{
    // The semaphore counts, so a release that comes before the sender has begun to wait is not
    // lost.
    m_released.release();
}

QStringList RecordingGui::Texts() const
{
    QMutexLocker lock(&m_mutex);
    return Unshared(m_texts);
}

void RecordingGui::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_texts.clear();
}

void ActionTest::SetUp()
{
    // QCoreApplication keeps references to argc and argv for its whole life, so they must last as
    // long as the application, which is shared by all tests of the process.
    static int argc = 1;
    static char name[] = "test_core_restore";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        static QCoreApplication app(argc, argv);
    // The service has to come first, because the account folder and the addresses below are taken
    // from it.
    ServiceFixture::SetUp();
    svc::Account account;
    account.serial = kSerial;
    // The same two keys go into the core's settings below, and StoreFile encrypts with them. If
    // one place differs, stored items cannot be decrypted.
    account.values = {{"provision", "1"}, {"clef1", kKey1}, {"clef2", kKey2}};
    ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
    QDir().mkpath(AccountFolder() + "store");
    // StoreFile appends to this list, so each test begins with an empty one.
    WriteAll(AccountFolder() + "listing.txt", {});
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR") + "/libRJTar.so", env.Home() + "libRJTar.so"));

    // The recorder is registered before the core is built, so it is in place during ModuleInit.
    SetScheduler(&gui);
    core = std::make_unique<C_RJCore>(nullptr, std::make_unique<NoEngineParts>());
    C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
    core->ModuleInit(&launch);
    C_RJConfigFile& settings = core->GetConfig();
    settings.Set("clef1", kKey1);
    settings.Set("clef2", kKey2);
    settings.Set("url_cgi_gonogo", QString::fromStdString(Url("/cgi/gonogo.cgi")));
    settings.Set("url_update", QString::fromStdString(Url("/echo")));
    // This comes after the addresses have been set to those of the local service.
    ApplyNetworkSettings(false);
    I_RJAppCenter& center = *GetAppCenter();
    center.SetTmpPath(Tmp());
    ASSERT_EQ(center.GetTmpPath(), Tmp());
    QDir().mkpath(center.GetBackupPath());
    QDir().mkpath(DataFolder());
    QDir().mkpath(center.GetLogsPath());
}

void ActionTest::TearDown()
{
    // The recorder is taken away before the core is destroyed, and the service stops last because
    // the core's settings point to it.
    SetScheduler(nullptr);
    core.reset();
    ServiceFixture::TearDown();
}

// Starts a clone of the prototype and returns while it may still be running; the caller has to
// wait for it. The command is kept in the fixture because Start gets its address, so another
// Launch overwrites what an earlier action may still be reading.
std::unique_ptr<C_RJAction> ActionTest::Launch(C_RJAction& prototype, const C_RJCommand& start)
{
    std::unique_ptr<C_RJAction> action(static_cast<C_RJAction*>(prototype.Clone()));
    command.Parse(start.GetBuffer(), start.GetSize());
    action->Start(&command, nullptr);
    return action;
}

void ActionTest::Run(C_RJAction& prototype, const C_RJCommand& start)
{
    auto action = Launch(prototype, start);
    // Two minutes is the upper bound for an action; a longer one fails the test.
    ASSERT_TRUE(action->wait(QDeadlineTimer(120000)));
}

QString ActionTest::DataFolder() const
{
    return GetAppCenter()->GetUserDataPath();
}

QString ActionTest::AccountFolder() const
{
    return QString::fromStdString(ServiceDir()) + "/accounts/" + kSerial + "/";
}

// Builds a stored item as the core expects to find it: a tar with the single member "Fic", gzipped
// if asked, then encrypted, plus its line in the listing. The returned line is the handle for
// StoredItem.
QString ActionTest::StoreFile(const QString& path, bool compressed)
{
    // The number rises with each call, so the references r1, r2 and so on keep work folders and
    // stored files apart within a test.
    const QString reference = QStringLiteral("r%1").arg(++m_reference);
    const QString work = env.Path("pack-" + reference + "/");
    QDir().mkpath(work);
    QFile::copy(path, work + "Fic");
    EXPECT_EQ(RunProgram("tar", {"-cf", work + "item.tar", "-C", work, "Fic"}).exitCode, 0);
    QString item = work + "item.tar";
    if (compressed) {
        // The -n option leaves name and time out of the gzip header. gzip replaces the tar by a
        // file ending in .gz, so the path has to follow.
        EXPECT_EQ(RunProgram("gzip", {"-n", item}).exitCode, 0);
        item += ".gz";
    }
    const QString stored = AccountFolder() + "store/" + reference + ".enc";
    EXPECT_TRUE(C_RJToolCrypt().Crypt(item, stored, kKey1, kKey2, false));
    const QFileInfo info(path);
    // Size and time come from the source file, but the second size and the checksum come from the
    // encrypted one, so the line can be built only after Crypt.
    const QString line = QStringLiteral("0|0|%1|%2|%3|%4|2026-01-05 10:00:00|%5|%6|%7|2\n")
                             .arg(path, reference)
                             .arg(info.size())
                             .arg(QFileInfo(stored).size())
                             .arg(PythonCrc(stored))
                             .arg(compressed ? 1 : 0)
                             .arg(info.lastModified().toString("yyyy-MM-dd hh:mm:ss"));
    QFile listing(AccountFolder() + "listing.txt");
    EXPECT_TRUE(listing.open(QIODevice::Append));
    listing.write(line.toUtf8());
    return line;
}

QString ActionTest::StoredItem(const QString& line) const
{
    // Counting from 0, field 3 of the line is the reference: "0|0|/x/f|r1|..." leads to
    // store/r1.enc. A path containing "|" would shift the fields.
    return AccountFolder() + "store/" + line.split('|').value(3) + ".enc";
}

QStringList ActionTest::ScriptBodies()
{
    QStringList bodies;
    // The bodies come in the order of the service's log, and requests to other addresses are left
    // out.
    for (const svc::RequestRecord& r : service().log().Requests())
        if (r.path == "/cgi/gonogo.cgi")
            bodies << QString::fromStdString(r.body);
    return bodies;
}

QStringList ActionTest::RequestPaths()
{
    QStringList paths;
    for (const svc::RequestRecord& r : service().log().Requests())
        paths << QString::fromStdString(r.path);
    return paths;
}
