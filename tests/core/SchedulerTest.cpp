/*
 * Drives the scheduler with frames as the GUI would send them and checks which actions start,
 * which are cancelled, what is stored in the configuration and what goes back to the GUI. Most
 * tests use a harness whose actions block until the board releases them, so a test decides how
 * long each one runs. The board is shared with the action threads and guarded by its mutex.
 * Because work finishes on other threads and through the event loop, tests wait with WaitStarted,
 * Settle or PumpUntil before they compare.
 */
#include "base/IAppCenter.h"
#include "base/Utils.h"
#include "core/Dispatch.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"
#include "CoreHarness.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// --- Run rules ---------------------------------------------------------------

struct RuleCase {
    // Also becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<Frame> running;          // started first, each waited for
    Frame incoming;
    std::vector<quint32> releaseAfter;   // command ids released once the incoming frame was handled
    // Includes the starts of the actions listed in running, not just those the incoming frame
    // causes.
    std::vector<quint32> started;        // every start, in order
    // Code 0 is what an action sees when another command pushes it out; an answer from the GUI
    // passes its own code, such as 3.
    std::map<quint32, qint32> cancelled; // command id -> cancel code seen by its action
    // Empty in each row: starting, dropping and cancelling by these rules send nothing to the GUI.
    std::vector<quint32> guiIds;         // what the GUI received
};

// With two values the frame asks for a backup. The same frame with a third value, as in the rows
// named Answer, is a reply to a running one: it cancels that backup and never starts a new one.
const Frame kBackup20{CMD_BACKUP, QStringLiteral("20")};

// A check follows the end of a backup whether or not one ran before it: the row that cancels the
// backup with code 3 also expects CMD_CHECK_OK. The calculation row leaves its backup blocked, so
// no check appears there. When CMD_INIT ends, its three follow-ups start in the order listed.
const RuleCase kRuleCases[] = {
    {"RestoreRunningDropsBackup", {{CMD_RESTORE_LIST}}, kBackup20, {}, {CMD_RESTORE_LIST}, {}, {}},
    {"BackupStopsWaitingWorkAndRestartsTheCheck",
     {{CMD_GET_CONFIG}, {CMD_CHECK_OK}, {CMD_AUTO_WAIT}},
     kBackup20,
     {CMD_BACKUP},
     {CMD_GET_CONFIG, CMD_CHECK_OK, CMD_AUTO_WAIT, CMD_BACKUP, CMD_CHECK_OK},
     {{CMD_GET_CONFIG, 0}, {CMD_CHECK_OK, 0}, {CMD_AUTO_WAIT, 0}},
     {}},
    {"SecondWaitIsDropped", {{CMD_AUTO_WAIT}}, {CMD_AUTO_WAIT}, {}, {CMD_AUTO_WAIT}, {}, {}},
    {"SecondCheckReplacesTheFirst", {{CMD_CHECK_OK}}, {CMD_CHECK_OK}, {}, {CMD_CHECK_OK, CMD_CHECK_OK},
     {{CMD_CHECK_OK, 0}}, {}},
    {"AnswerCancelsTheBackupWithItsCode", {kBackup20}, {CMD_BACKUP, QStringLiteral("20"), 3}, {},
     {CMD_BACKUP, CMD_CHECK_OK}, {{CMD_BACKUP, 3}}, {}},
    {"AnswerWithNothingRunningDoesNothing", {}, {CMD_BACKUP, QStringLiteral("20"), 3}, {}, {}, {}, {}},
    {"InitEndingStartsItsFollowUps", {{CMD_INIT}}, {CMD_NET_STATE}, {CMD_INIT},
     {CMD_INIT, CMD_NET_STATE, CMD_AUTO_WAIT, CMD_GET_CONFIG, CMD_GET_HOME_PAGE}, {}, {}},
    {"CalculationRunsBesideABackup", {kBackup20}, {CMD_CALCULATE, QStringLiteral("/sel")}, {},
     {CMD_BACKUP, CMD_CALCULATE}, {}, {}},
    {"UnknownCommandStartsNothing", {}, {3}, {}, {}, {}, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RunRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RunRules, Apply)
{
    const RuleCase& c = GetParam();
    CoreHarness h;
    h.Run();
    std::vector<quint32> expected;
    // Waiting after each frame fixes the order of the starts; otherwise two actions on their own
    // threads could be recorded either way round.
    for (const Frame& f : c.running) {
        h.Deliver(f);
        expected.push_back(f.id);
        ASSERT_TRUE(h.WaitStarted(expected)) << c.name;
    }
    h.Deliver(c.incoming);
    // The incoming frame must be fully handled before anything is released. If CMD_INIT were
    // released earlier, its follow-ups could start ahead of CMD_NET_STATE and the order would
    // differ.
    ASSERT_TRUE(h.Settle());
    for (quint32 id : c.releaseAfter)
        h.board.Release(id);
    ASSERT_TRUE(h.WaitStarted(c.started)) << c.name << " started " << ::testing::PrintToString(h.Started());
    // Settles and compares once more after the expected starts were seen, so that a surplus start
    // arriving late is caught too.
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(h.Started(), c.started) << c.name;

    // A cancelled action records its code when its own thread sees the
    // cancel, which may come after the scheduler has settled.
    const auto cancelled = [&h] {
        // The board keeps codes by action id, and this turns them into command ids. Two actions of
        // one command share an entry: when a second check replaces the first, only the first has a
        // code, so the map holds CMD_CHECK_OK with 0.
        std::map<quint32, qint32> codes;
        QMutexLocker lock(&h.board.mutex);
        for (const auto& s : h.board.started) {
            auto it = h.board.cancelCodes.find(s.actionId);
            if (it != h.board.cancelCodes.end())
                codes[s.commandId] = it->second;
        }
        return codes;
    };
    // The result is not checked here because the comparison below reports a missing cancel with
    // more detail. Rows that expect no cancel do not wait.
    PumpUntil([&] { return cancelled().size() >= c.cancelled.size(); });
    EXPECT_EQ(cancelled(), c.cancelled) << c.name;
    EXPECT_EQ(h.GuiIds(), c.guiIds) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, RunRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SchedulerLog, UnknownCommandIsLogged)
{
    CoreHarness h;
    h.Run();
    h.Deliver(Frame{3});
    ASSERT_TRUE(h.Settle());
    EXPECT_TRUE(h.CoreLog().contains(QStringLiteral("Aucune action pour la commande 3")));
}

TEST(SchedulerLog, FramesThatDoNotParseAreDroppedAndLogged)
{
    CoreHarness h;
    h.Run();
    C_RJCommand good(CMD_BACKUP);
    good.AddString("20");
    // Makes a copy of the bytes, so the change below leaves the good command intact for the
    // second, shortened delivery.
    QByteArray foreign(reinterpret_cast<const char*>(good.GetBuffer()), int(good.GetSize()));
    foreign[0] = char(foreign[0] ^ 0x5a);   // another program's header word
    // Raw bytes are handed straight to the receiving method, as both inputs are malformed on
    // purpose.
    GetScheduler()->ConnectionReceive(reinterpret_cast<const quint8*>(foreign.constData()), quint32(foreign.size()));
    GetScheduler()->ConnectionReceive(good.GetBuffer(), 8);   // shorter than a header
    ASSERT_TRUE(h.Settle());
    EXPECT_TRUE(h.Started().empty());
    const QString log = h.CoreLog();
    EXPECT_TRUE(log.contains(QStringLiteral("-Error-C_RJCommand::Parse > Ent")));
    EXPECT_TRUE(log.contains(QStringLiteral("Reception d'un buffer de taille invalide")));
}

// --- Configuration cadence ---------------------------------------------------

TEST(SchedulerGetConfig, IntervalComesFromTheSettingInMinutes)
{
    CoreHarness h;
    h.Run();
    // 180 minutes are 10800 seconds, and a setting of 0 or an empty one falls back to the same
    // 180. The last value is 2^32 + 1: only its low 32 bits count, which leaves 1 minute, or 60
    // seconds.
    const std::pair<const char*, quint32> cases[] = {{"180", 10800}, {"0", 10800}, {"", 10800}, {"5", 300},
                                                     {"4294967297", 60}};
    for (const auto& [setting, seconds] : cases) {
        h.Config().Set(QStringLiteral("cron_getconfig"), QString::fromLatin1(setting));
        h.Deliver(Frame{CMD_GET_CONFIG});
        // Waits for the board's record as well as the scheduler's state, because the record is
        // read right below and last() needs a non-empty list.
        ASSERT_TRUE(PumpUntil([&] { return h.scheduler->IsRunning(CMD_GET_CONFIG) && !h.board.StartedIds().empty(); }));
        QByteArray frame;
        quint32 actionId = 0;
        {
            // The lock covers only the copying. Held any longer, it would block the action's
            // thread when that needs the board to end.
            QMutexLocker lock(&h.board.mutex);
            frame = h.board.started.last().frame;
            actionId = h.board.started.last().actionId;
        }
        C_RJCommand got(frame.constData(), quint32(frame.size()));
        quint32 value = 0;
        // The delivered frame had no field, so the one found here is the interval the scheduler
        // added before starting the action.
        EXPECT_EQ(got.GetCount(), 1u) << setting;
        EXPECT_TRUE(got.GetUInt32(0, value)) << setting;
        EXPECT_EQ(value, seconds) << setting;
        // End it so that the next 8 may start.
        h.board.Release(CMD_GET_CONFIG);
        ASSERT_TRUE(PumpUntil([&] { return !h.scheduler->IsRunning(CMD_GET_CONFIG); }));
        QMutexLocker lock(&h.board.mutex);
        // Takes back the release, or the next round's action would end as soon as it started.
        // Clearing the starts keeps the next wait from being satisfied by this round's record.
        h.board.released.remove(CMD_GET_CONFIG);
        h.board.started.clear();
        (void)actionId;
    }
}

// --- Proxy settings ----------------------------------------------------------

TEST(SchedulerProxy, FiveItemsAreStoredWithoutTrailingBlanksAndTheSecretStaysOutOfTheLog)
{
    CoreHarness h;
    h.Run();
    const QString secret = QStringLiteral("s3cr3t-Pa55");
    // The order is use flag, host, port, user, password. Four of the items end in blanks, which
    // must be gone once stored.
    h.Deliver(Frame{CMD_PROXY, QStringLiteral("1,proxy.example ,3128  ,jo ,") + secret + QStringLiteral("  ")});
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(h.Config().Get(QStringLiteral("use_http_proxy")), QStringLiteral("1"));
    EXPECT_EQ(h.Config().Get(QStringLiteral("proxyhost")), QStringLiteral("proxy.example"));
    EXPECT_EQ(h.Config().Get(QStringLiteral("proxyport")), QStringLiteral("3128"));
    EXPECT_EQ(h.Config().Get(QStringLiteral("proxyuser")), QStringLiteral("jo"));
    EXPECT_EQ(h.Config().Get(QStringLiteral("proxypass")), secret);

    // Saved enciphered: a fresh store reads the same values back.
    C_RJConfigFile reread(h.Config().FileName());
    ASSERT_TRUE(reread.Load(true));
    EXPECT_EQ(reread.Get(QStringLiteral("proxypass")), secret);

    // Four items, six items and an empty text are each ignored as a whole. A host of "h" in the
    // first two would show up below if even part of such a frame were stored.
    for (const QString& wrong : {QStringLiteral("0,h ,1 ,u"), QStringLiteral("0,h,1,u,p,x"), QString()}) {
        h.Deliver(Frame{CMD_PROXY, wrong});
        h.Deliver(Frame{CMD_PROXY});   // no field at all
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(h.Config().Get(QStringLiteral("proxyhost")), QStringLiteral("proxy.example")) << qPrintable(wrong);
    }
    EXPECT_TRUE(h.Started().empty());
    // Shut first, so that whatever is logged while closing is searched for the password as well.
    h.Shut();
    // Guards the next check, which would hold trivially for an empty log.
    EXPECT_FALSE(h.CoreLog().isEmpty());
    EXPECT_EQ(h.CoreLog().count(secret), 0);
    EXPECT_EQ(QString::fromLatin1(ReadAll(h.Config().FileName())).count(secret), 0);
}

// --- Temporary folder --------------------------------------------------------

// The core's answer to a new temporary folder: saved or not.
bool IsTmpPathAnswer(const C_RJCommand& command, bool saved)
{
    // Starts as the opposite of what is expected, so a read that leaves it untouched cannot pass
    // as the right answer.
    bool value = !saved;
    return command.GetId() == CMD_TEMP_PATH && command.GetCount() == 1 && command.GetBool(0, value)
           && value == saved;
}

class SchedulerTmpPath : public ::testing::Test {
protected:
    // Plants both kinds of content in the old folder: foreign.txt and the journal, which must
    // outlive a change of folder, and a part file under Backup, which is the program's own and may
    // be deleted.
    void SetUp() override
    {
        h.Run();
        I_RJAppCenter* center = GetAppCenter();
        oldTmp = center->GetTmpPath();
        WriteAll(oldTmp + QStringLiteral("foreign.txt"), "keep");
        MkPath(oldTmp + QStringLiteral("journal/"));
        WriteAll(oldTmp + QStringLiteral("journal/j1"), "keep");
        WriteAll(oldTmp + QStringLiteral("Backup/part.tar"), "ours");
    }
    QString Tmp() { return GetAppCenter()->GetTmpPath(); }

    CoreHarness h;
    QString oldTmp;
};

TEST_F(SchedulerTmpPath, UnsafeFoldersAreRefusedAndNothingIsDeleted)
{
    // cleanPath resolves the ".." and drops the trailing slash, so the slash is put back to give
    // the folder in the same form as the others.
    const QString dataParent = QDir::cleanPath(GetAppCenter()->GetUserDataPath() + QStringLiteral("..")) + QLatin1Char('/');
    const QString documents = h.Env().UserHome() + QStringLiteral("Documents/");
    MkPath(documents);
    WriteAll(documents + QStringLiteral("letter.txt"), "mine");
    // The empty text and "/" come first on purpose to keep: their refusal message is the beginning
    // of the later ones, so further down the list an earlier line in the log could satisfy their
    // check.
    const QString cases[] = {QString(""), QStringLiteral("/"), h.Env().UserHome(), GetAppCenter()->GetInstallPath(),
                             dataParent, QStringLiteral("/proc/")};
    for (const QString& folder : cases) {
        h.Deliver(Frame{CMD_TEMP_PATH, folder});
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(Tmp(), oldTmp) << qPrintable(folder);
        EXPECT_TRUE(h.CoreLog().contains(
            QStringLiteral("-Error-C_RJScheduler::ExecCommand() > temporary folder refused: ") + folder))
            << qPrintable(folder);
    }
    // Nothing stored, nothing to read again: each refusal answered as not saved.
    ASSERT_EQ(std::size_t(h.GuiFrames().size()), std::size(cases));
    for (const C_RJCommand& answer : h.GuiFrames())
        EXPECT_TRUE(IsTmpPathAnswer(answer, false));
    EXPECT_TRUE(FileExists(oldTmp + QStringLiteral("Backup/part.tar")));
    EXPECT_TRUE(FileExists(documents + QStringLiteral("letter.txt")));
    EXPECT_NE(h.Config().Get(QStringLiteral("tmp_path")), h.Env().UserHome());
}

TEST_F(SchedulerTmpPath, AFreshFolderIsMarkedAndTheOldOneLosesOnlyItsOwnContent)
{
    const QString fresh = h.Env().Path(QStringLiteral("newtmp/"));
    h.Deliver(Frame{CMD_TEMP_PATH, fresh});
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(Tmp(), fresh);
    // The test creates neither the folder nor its content; the marker file and both subfolders
    // come from the change of folder.
    EXPECT_TRUE(FileExists(fresh + QStringLiteral(".solvanta-tmp")));
    EXPECT_TRUE(IsDir(fresh + QStringLiteral("Backup/")));
    EXPECT_TRUE(IsDir(fresh + QStringLiteral("pqt/")));
    EXPECT_EQ(h.Config().Get(QStringLiteral("tmp_path")), fresh);
    // The GUI reads the stored folder again once it is saved, and hears it was.
    EXPECT_EQ(h.GuiIds(), std::vector<quint32>({CMD_GET_CONFIG, CMD_TEMP_PATH}));
    EXPECT_TRUE(IsTmpPathAnswer(h.GuiFrames().last(), true));
    // Read from the file by a separate store, which shows that the new path was written and not
    // just held in memory.
    C_RJConfigFile saved(h.Config().FileName());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get(QStringLiteral("tmp_path")), fresh);

    EXPECT_FALSE(FileExists(oldTmp + QStringLiteral("Backup/part.tar")));
    EXPECT_TRUE(FileExists(oldTmp + QStringLiteral("foreign.txt")));
    EXPECT_TRUE(FileExists(oldTmp + QStringLiteral("journal/j1")));
}

// The service gives the next backup in minutes from its reply. Reading the
// settings again for a new folder an hour later must not count them again from
// then: the planned time and the one shown stay.
TEST_F(SchedulerTmpPath, AFreshFolderLeavesThePlannedBackupAsTheServiceGaveIt)
{
    // Set up before the answer is sent, so the planned time is counted from a clock that only the
    // test moves.
    FakeClock clock;
    h.Config().Set(QStringLiteral("cron_config"), QStringLiteral("120"));
    C_RJCommand answer(CMD_GET_CONFIG);
    // Sending a configuration answer is what makes the core plan the next backup from cron_config:
    // 120 minutes, or 7200 seconds, from now.
    GetScheduler()->SendCommand(&answer);
    const QDateTime planned = h.core->NextBackupTime();
    ASSERT_EQ(planned, clock.Now().addSecs(120 * 60));
    const QString shown = h.Config().Get(QStringLiteral("next_backup"));

    // One hour in milliseconds. If the minutes were counted again at the folder change, the
    // planned time would come out an hour later and the checks below would fail.
    clock.Advance(3600 * 1000);
    h.Deliver(Frame{CMD_TEMP_PATH, h.Env().Path(QStringLiteral("newtmp/"))});
    ASSERT_TRUE(h.Settle());
    // The first CMD_GET_CONFIG is the answer sent above; the other two frames come from the folder
    // change.
    ASSERT_EQ(h.GuiIds(), std::vector<quint32>({CMD_GET_CONFIG, CMD_GET_CONFIG, CMD_TEMP_PATH}));
    EXPECT_EQ(h.core->NextBackupTime(), planned);
    EXPECT_EQ(h.Config().Get(QStringLiteral("next_backup")), shown);
}

TEST_F(SchedulerTmpPath, BlockedDuringABackup)
{
    // The backup is never released, so it is still running when the new folder arrives.
    h.Deliver(kBackup20);
    ASSERT_TRUE(h.WaitStarted({CMD_BACKUP}));
    h.Deliver(Frame{CMD_TEMP_PATH, h.Env().Path(QStringLiteral("newtmp/"))});
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(Tmp(), oldTmp);
    ASSERT_FALSE(h.GuiFrames().isEmpty());
    EXPECT_TRUE(IsTmpPathAnswer(h.GuiFrames().last(), false)) << "told as not saved";
}

// A folder taken but not saved (the settings file cannot be written) is told
// as not saved; a name with a line break is refused before anything is stored,
// so that every later save keeps working.
TEST_F(SchedulerTmpPath, AFolderThatCannotBeSavedIsToldAsNotSaved)
{
    // The part after the line break looks like a setting of its own, so writing this name out as
    // it stands could bring a second setting into the file.
    const QString lineFeed = h.Env().Path(QStringLiteral("bad\nuse_http_proxy=0/"));
    h.Deliver(Frame{CMD_TEMP_PATH, lineFeed});
    ASSERT_TRUE(h.Settle());
    EXPECT_EQ(Tmp(), oldTmp);
    EXPECT_NE(h.Config().Get(QStringLiteral("tmp_path")), lineFeed);
    ASSERT_EQ(h.GuiFrames().size(), 1);
    EXPECT_TRUE(IsTmpPathAnswer(h.GuiFrames().last(), false));

    const QString file = h.Config().FileName();
    // A folder under this name gets in the way of the temporary file that the save needs, which
    // makes the save fail without touching the settings file itself.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".tmp")));
    const QString fresh = h.Env().Path(QStringLiteral("newtmp/"));
    h.Deliver(Frame{CMD_TEMP_PATH, fresh});
    ASSERT_TRUE(h.Settle());
    EXPECT_TRUE(IsTmpPathAnswer(h.GuiFrames().last(), false));
    C_RJConfigFile saved(file);
    ASSERT_TRUE(saved.Load(true));
    EXPECT_NE(saved.Get(QStringLiteral("tmp_path")), fresh);
}

// --- Sending to the GUI ------------------------------------------------------

TEST(SchedulerSend, ConfigurationAnswerWritesTheNextBackupTime)
{
    CoreHarness h;
    h.Run();
    // 14:00 plus 30 minutes is 14:30, yet 14:31 is expected: the time shown is one minute after
    // the counted one.
    FakeClock clock(QDateTime(QDate(2010, 3, 5), QTime(14, 0, 0)));
    h.Config().Set(QStringLiteral("cron_config"), QStringLiteral("30"));
    // Lives on the stack and is sent twice, so SendCommand must neither take ownership of it nor
    // delete it.
    C_RJCommand answer(CMD_GET_CONFIG);
    GetScheduler()->SendCommand(&answer);
    EXPECT_EQ(h.Config().Get(QStringLiteral("next_backup")), QStringLiteral("05/03/10 14:31"));
    // The system's date program formats the same moment, an outside check on the day, month, year
    // order and the two-digit fields.
    QProcess date;
    date.start(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("2010-03-05 14:31"),
                                        QStringLiteral("+%d/%m/%y %H:%M")});
    ASSERT_TRUE(date.waitForFinished(30000));
    EXPECT_EQ(QString::fromLatin1(date.readAllStandardOutput()).trimmed(), QStringLiteral("05/03/10 14:31"));

    // With no interval set, the shown time is emptied rather than left at its old value, and the
    // answer still goes to the GUI.
    h.Config().Set(QStringLiteral("cron_config"), QString());
    GetScheduler()->SendCommand(&answer);
    EXPECT_EQ(h.Config().Get(QStringLiteral("next_backup")), QString());
    EXPECT_EQ(h.GuiIds(), std::vector<quint32>({CMD_GET_CONFIG, CMD_GET_CONFIG}));
}

TEST(SchedulerSend, UpdateReadyWithTheGuiGoneStartsTheInstallerWithoutIt)
{
    CoreHarness h;
    h.Run();
    h.core->GetLink()->Disconnect();
    // A negative result goes first and must start nothing. Had it started the installer, the list
    // compared below would hold more than one entry.
    C_RJCommand no(CMD_UPDATE_RESULT);
    no.AddBool(false);
    GetScheduler()->SendCommand(&no);
    C_RJCommand yes(CMD_UPDATE_RESULT);
    yes.AddBool(true);
    GetScheduler()->SendCommand(&yes);
    ASSERT_TRUE(PumpUntil([&] { return !h.Parts().installs.isEmpty(); }));
    // A single blank stands where the program's name is passed when the GUI takes part, as the
    // next test shows.
    EXPECT_EQ(h.Parts().installs, QList<QStringList>({{QStringLiteral(" "), QString()}}));
    EXPECT_TRUE(h.GuiIds().empty());
    EXPECT_TRUE(h.CoreLog().contains(QStringLiteral("C_RJScheduler::SendCommand() > Update : GUI Closed")));
}

TEST(SchedulerSend, UpdateCommandDisconnectsTheGuiAndHandsOffWithIt)
{
    CoreHarness h;
    h.Run();
    h.Deliver(Frame{CMD_UPDATE});
    // The installer is started some time after the frame is delivered, so the test pumps events
    // until the call is recorded.
    ASSERT_TRUE(PumpUntil([&] { return !h.Parts().installs.isEmpty(); }));
    ASSERT_EQ(h.Parts().installs.size(), 1);
    EXPECT_EQ(h.Parts().installs[0][0], GetAppCenter()->GetExeName());
    EXPECT_EQ(h.core->GetLink()->GetState(), RJConnectTCPState_Initialised);
}

// --- Shutdown ----------------------------------------------------------------

TEST(SchedulerShut, NothingRunsOrIsSentAfterShut)
{
    CoreHarness h;
    h.Run();
    h.Deliver(Frame{CMD_INIT});
    ASSERT_TRUE(h.WaitStarted({CMD_INIT}));
    // CMD_INIT is still blocked at this point, so Shut has to cancel it and wait for it to end
    // before it can report success.
    EXPECT_TRUE(h.Shut());   // the 7 honours the cancel
    EXPECT_EQ(GetScheduler(), nullptr);
    EXPECT_EQ(C_RJScheduler::Instance(), nullptr);
    C_RJCommand ping(CMD_PING);
    // Called through the harness's own pointer, since the global access already gives null. Both
    // ways in must ignore the command.
    h.scheduler->ConnectionReceive(ping.GetBuffer(), ping.GetSize());
    h.scheduler->ExecCommand(std::make_unique<C_RJCommand>(CMD_PING));
    // The ended 7 is forgotten without starting its follow-ups.
    ASSERT_TRUE(PumpUntil([&] { return !h.scheduler->IsRunning(CMD_INIT); }));
    // Gives any start still queued a chance to run, so the check below would notice it. In normal
    // running the end of CMD_INIT starts three more actions.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.board.StartedIds(), std::vector<quint32>({CMD_INIT}));
}

// Scheduler and dispatcher on their own: an action that ignores cancel.
TEST(SchedulerShut, AnActionThatIgnoresCancelIsLoggedAndShutReportsIt)
{
    int argc = 1;
    char arg0[] = "t";
    char* argv[] = {arg0};
    // This test does without the harness, so it makes its own application object, which the event
    // loop needs. argc and argv must live as long as it does.
    QCoreApplication app(argc, argv);
    TempEnv env;
    RecordingLogger log;
    FakeClock clock;
    ActionBoard board;
    // Set before the action starts, so that the cancel sent by Shut has no effect and only
    // ReleaseAll can end it.
    board.honourCancel = false;
    C_RJScheduler* scheduler = C_RJScheduler::Instance();
    auto* dispatch = new C_RJDispatch;
    dispatch->SetOwner(scheduler);
    dispatch->RegisterAction(CMD_NET_STATE, new BlockingAction(board));
    scheduler->Init(nullptr, dispatch);
    scheduler->ExecCommand(std::make_unique<C_RJCommand>(CMD_NET_STATE));
    ASSERT_TRUE(PumpUntil([&] { return board.StartedIds().size() == 1; }));
    const quint32 actionId = board.started[0].actionId;

    const qint64 before = plat::MonotonicMs();
    EXPECT_FALSE(scheduler->Shut());
    // Shut has to use up its whole deadline before giving up. Only a lower bound is checked, as a
    // loaded machine may take longer.
    EXPECT_GE(plat::MonotonicMs() - before, C_RJScheduler::SHUT_DEADLINE_MS);
    EXPECT_TRUE(log.Has(QStringLiteral("-Error-C_RJScheduler::Shut() > action %1 still running").arg(actionId)));

    // The order matters: the action must be let go, its thread must end and the action must be
    // deleted before dispatcher and scheduler go. Deleting them sooner would take them away from
    // under a running action, which also uses the board on this stack.
    board.ReleaseAll();
    ASSERT_TRUE(dispatch->WaitForActions(30000).empty());
    ASSERT_TRUE(PumpUntil([&] { return board.Deleted() == 1; }));
    delete dispatch;
    delete scheduler;
}

// --- Concurrency -------------------------------------------------------------

TEST(SchedulerThreads, IsRunningFromAnotherThreadWhileActionsComeAndGo)
{
    CoreHarness h;
    h.Run();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    // The reader asks without pause while the main thread starts and ends actions, so the
    // scheduler's list of running actions is read and changed at the same time.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop) {
            if (GetScheduler() && h.scheduler->IsRunning(CMD_BACKUP))
                ++seen;
        }
    }));
    reader->start();
    for (int i = 0; i < 20; ++i) {
        h.Deliver(kBackup20);
        ASSERT_TRUE(PumpUntil([&] { return h.scheduler->IsRunning(CMD_BACKUP); }));
        h.board.Release(CMD_BACKUP);
        // The check starts by itself once the backup has ended, so seeing it run proves that the
        // backup's end was handled.
        ASSERT_TRUE(PumpUntil([&] { return h.scheduler->IsRunning(CMD_CHECK_OK); }));
        // Takes back the release for the next round's backup, which would otherwise end at once.
        // The lock is dropped before the next frame because the action threads need the same
        // mutex.
        QMutexLocker lock(&h.board.mutex);
        h.board.released.remove(CMD_BACKUP);
        lock.unlock();
        h.Deliver(Frame{CMD_CHECK_OK, QString(), 0});   // the GUI cancels the restarted check
        ASSERT_TRUE(PumpUntil([&] { return !h.scheduler->IsRunning(CMD_CHECK_OK); }));
    }
    stop = true;
    reader->wait();
    // Proves that the reader saw a backup running at least once; with a count of 0 the two threads
    // might never have overlapped.
    EXPECT_GT(seen.load(), 0);
}

} // namespace
