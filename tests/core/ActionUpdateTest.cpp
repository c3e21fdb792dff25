// The update action's decisions and notices, with a real checker against the
// service stand-in and a recording scheduler.
#include "../net/UpdateFixture.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/InstallHandoff.h"
#include "core/ActionUpdate.h"
#include "core/Scheduler.h"
#include "support/NoEngineParts.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <functional>

namespace {

// Records what reaches the GUI ("13 37", "27 1") and answers which runs are going.
class RecordingScheduler : public SchedulerStub {
public:
    bool SendCommand(I_RJCommand* command) override
    {
        QString value;
        quint32 number = 0;
        bool flag = false;
        if (command->GetUInt32(0, number))
            value = QString::number(number);
        else if (command->GetBool(0, flag))
            value = QString::number(int(flag));
        QMutexLocker lock(&m_mutex);
        m_sent << QString::number(command->GetId()) + " " + value;
        return true;
    }
    bool IsRunning(quint32 id) override { return running.contains(id); }

    QStringList Sent()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_sent, {});
    }

    QSet<quint32> running;

private:
    QMutex m_mutex;
    QStringList m_sent;
};

class ActionUpdateTest : public UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        SetScheduler(&scheduler);
    }
    void TearDown() override
    {
        SetScheduler(nullptr);
        UpdateFixture::TearDown();
    }

    RecordingScheduler scheduler;
};

TEST_F(ActionUpdateTest, LetsAnUpdateThroughOnlyWhenNoRunWouldBeDisturbed)
{
    C_RJActionUpdate action;
    action.InitChecker();

    // Nothing offered: only the result.
    action.CheckNow();
    EXPECT_EQ(scheduler.Sent(), QStringList({"27 0"}));

    // A restore runs: refused, nothing fetched.
    Offer("Solvanta", "new program");
    for (quint32 id : {CMD_BACKUP, CMD_REQUEST_RESTORE, CMD_DELETE, CMD_RESTORE_LIST, CMD_REQUEST_DELETE}) {
        SCOPED_TRACE(id);
        scheduler.running = {id};
        action.CheckNow();
        EXPECT_EQ(scheduler.Sent(), QStringList({"27 0"}));
    }
    EXPECT_TRUE(CoreLog().contains("C_RJActionUpdate::UpdateBegin() > action is running = NO UPDATE"));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);

    // Nothing runs: the update starts, is fetched and reported.
    scheduler.running.clear();
    action.CheckNow();
    EXPECT_EQ(scheduler.Sent(), QStringList({"13 37", "13 38", "27 1"}));
    EXPECT_EQ(ReadAll(Work() + "Solvanta"), "new program");
}

// A failure before the hand-off is told as a failed update once, after the
// second attempt, and the window is told that no update comes.
TEST_F(ActionUpdateTest, AnUpdateThatFailsBeforeTheHandOffIsToldOnce)
{
    C_RJActionUpdate action;
    action.InitChecker();
    struct Case {
        const char* what;
        std::function<void()> damage;
        QString logged;
    };
    const Case cases[] = {
        {"a bad CRC", [this] { service().update().Raw("Solvanta=$12345678={base}/updates/Solvanta.gz\n"); },
         "-Error-C_RJUpgrade::InternalUpdate() > bad CRC ("},
        {"a damaged gzip", [this] { ASSERT_TRUE(service().update().Truncate("Solvanta", 20)); },
         "-Error-C_RJUpgrade::InternalUpdate() > unzip error ("},
        {"a work folder that cannot be made", [this] { WriteAll(Installer() + "InstallFiles", "a file"); },
         "-Error-C_RJUpgrade::InternalUpdate() > cannot create " + Work()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service().update().Clear();
        Offer("Solvanta", QByteArray(5000, 'p'));
        c.damage();
        action.CheckNow();
        EXPECT_EQ(scheduler.Sent(), QStringList({"13 37", "13 36", "27 0"}));
        EXPECT_TRUE(CoreLog().contains(c.logged)) << CoreLog().toStdString();
        EXPECT_TRUE(CoreLog().contains("-Error-C_RJUpgrade::Update() > Cannot Update !"));
    }
}

TEST_F(ActionUpdateTest, AnUpdateTheInstallerRolledBackIsToldAtTheNextCheck)
{
    C_RJActionUpdate action;
    action.InitChecker();
    WriteAll(Installer() + kInstallResultFile, FormatInstallResult({false, "cannot rename into /p/Solvanta"}));
    action.CheckNow();
    // Told as a failed update, before the check's own result.
    EXPECT_EQ(scheduler.Sent(), QStringList({"13 36", "27 0"}));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJUpgrade::Update() > the installer did not install the update : "
                                   "cannot rename into /p/Solvanta"));
    // Told once; an applied update is not told again.
    action.CheckNow();
    WriteAll(Installer() + kInstallResultFile, FormatInstallResult({true, QString()}));
    action.CheckNow();
    EXPECT_EQ(scheduler.Sent(), QStringList({"27 0", "27 0"}));
    EXPECT_FALSE(QFileInfo::exists(Installer() + kInstallResultFile));
}

} // namespace
