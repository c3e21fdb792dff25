// What the window tells of the service's state, in process (GuiProgramTest):
// a refused account is not an outage, and an outage's page goes once the
// service answers again.
#include "Faults.h"
#include "GuiProgramFixture.h"
#include "routes_script.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/Systray.h"
#include "gui/kit/Button.h"
#include "gui/kit/MessageBox.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/WebView.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* Pane()
{
    return GetHomePage()->MenuPan()->ManualBackupPan();
}

C_RJWebView* HomeView()
{
    return GetHomePage()->HtmlPan()->Browser();
}

// Answers every box of the look as the user would, with its last button ("Ok",
// or "Non" to the relaunch question), keeping the texts and a picture of each box.
// Each showing is answered once: a box shown again right after the last one
// closed may stay visible between two looks of the timer.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(const QString& picturePrefix) : m_box(GetBackGUI()->GetLook()->MessageBox())
    {
        m_box->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this, picturePrefix] {
            if (!m_box || !m_shown || !m_box->isVisible() || m_box->Buttons().isEmpty())
                return;
            m_shown = false;
            texts << m_box->TextLabel()->text();
            SaveScreenshotImage(m_box->grab().toImage(), picturePrefix + QString::number(texts.size()));
            QTest::mouseClick(m_box->Buttons().last(), Qt::LeftButton);
        });
        m_timer.start(20);
    }
    QStringList texts;

protected:
    // Installed on the box alone.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            m_shown = true;
        return false;
    }

private:
    QPointer<C_RJMessageBox> m_box;
    QTimer m_timer;
    bool m_shown = false;
};

// What the window handled of the core's commands: the backups it saw end and
// the status codes.
class CommandWatch {
public:
    CommandWatch()
    {
        GetBackGUI()->GetBehavior()->SetCommandHookForTests([this](I_RJCommand* command) {
            quint32 code = 0;
            if (!command->GetUInt32(0, code))
                return;
            if (command->GetId() == CMD_RUNNING && code == 16)
                ++runsEnded;
            if (command->GetId() == CMD_STATUS)
                statuses << code;
        });
    }
    ~CommandWatch() { GetBackGUI()->GetBehavior()->SetCommandHookForTests(nullptr); }
    int runsEnded = 0;
    QList<quint32> statuses;
};

const char kRelaunchQuestion[] = "Voulez-vous que cette sauvegarde se relance automatiquement ?";

class GuiServiceStateTest : public GuiProgramTest {
protected:
    void SetUp() override
    {
        GuiProgramTest::SetUp();
        tree = env.Path("tree/");
        Put("lettre.txt", "bonjour\n");
        const QString data = env.UserHome() + ".local/share/Solvanta/";
        QDir().mkpath(data);
        WriteAll(data + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + tree.toUtf8() + "\n");
        // The program's own outage page, as the program folder holds it.
        QDir().mkpath(env.Home() + "infos");
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR") + "/infos/offline.htm", OfflinePage()));
    }
    QString OfflinePage() const { return env.Home() + "infos/offline.htm"; }
};

TEST_F(GuiServiceStateTest, RefusedAccountIsToldAsARefusalNotAsAnOutage)
{
    std::unique_ptr<BoxAnswerer> boxes;
    QList<quint32> statuses;
    RunScenario([&] {
        CommandWatch watch;
        // The service refuses this account whatever it asks.
        service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", -1, 403});
        boxes = std::make_unique<BoxAnswerer>("service-refused-box-");
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        EXPECT_TRUE(PumpUntil([&] { return watch.runsEnded == 1; }, 120000));
        EXPECT_NE(GetBackGUI()->GetTray()->GetState(), C_RJSystray::STATE_OFFLINE);
        EXPECT_FALSE(HomeView()->IsShowing(OfflinePage()));
        SaveWindow("service-refused-home");
        statuses = watch.statuses;
        service().faults().Clear();
    });
    EXPECT_EQ(boxes->texts, QStringList({"Le service a refusé la connexion de ce compte (HTTP 403).",
                                         QString::fromUtf8(kRelaunchQuestion)}));
    EXPECT_FALSE(statuses.contains(28u));
    EXPECT_TRUE(LogHas("BACKUP_REQUEST_GO : compte refus")) << CoreLog().toStdString();
    EXPECT_TRUE(LogHas("par le service (HTTP 403)"));
}

TEST_F(GuiServiceStateTest, OutagePageGoesOnceTheServiceAnswersAgain)
{
    std::unique_ptr<BoxAnswerer> boxes;
    bool outageShown = false;
    QList<quint32> statuses;
    RunScenario([&] {
        CommandWatch watch;
        ASSERT_TRUE(service().Refuse(true));
        boxes = std::make_unique<BoxAnswerer>("service-outage-box-");
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        EXPECT_TRUE(PumpUntil([&] { return watch.runsEnded == 1; }, 120000));
        outageShown = HomeView()->IsShowing(OfflinePage());
        SaveWindow("service-outage-home");

        // The next backup reaches the service: the outage's page goes at its first answer.
        ASSERT_TRUE(service().Refuse(false));
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        EXPECT_TRUE(PumpUntil([&] { return !HomeView()->IsShowing(OfflinePage()); }, 120000));
        EXPECT_TRUE(HomeView()->IsShowing(C_RJWebView::NewsFolder() + "index.html"));
        SaveWindow("service-answers-again-home");
        EXPECT_TRUE(PumpUntil([&] { return watch.runsEnded == 2; }, 300000));
        EXPECT_EQ(GetBackGUI()->GetTray()->GetState(), C_RJSystray::STATE_IDLE);
        SaveWindow("service-answers-again-end");
        statuses = watch.statuses;
    });
    EXPECT_TRUE(outageShown);
    EXPECT_EQ(boxes->texts,
              QStringList({"Impossible de se connecter au serveur.\n", QString::fromUtf8(kRelaunchQuestion)}));
    // Each request that meets the outage tells it (a slow machine may fit a
    // timed one in), the box above answers the click once; the return is told once.
    EXPECT_GE(statuses.count(28u), 1);
    EXPECT_EQ(statuses.count(42u), 1);
}

// Started while the service cannot be reached: the window shows the outage; a
// backup asked then is told once that the service is out of reach; once the
// service is back, the next click backs up with the keys of the greeting it
// waited for, and the outage's icon and page go.
TEST_F(GuiServiceStateTest, AStartWithoutTheServiceBacksUpOnceTheServiceIsBack)
{
    std::unique_ptr<BoxAnswerer> boxes;
    bool outageShown = false;
    QList<quint32> statuses;
    RunScenario(
        [&] {
            CommandWatch watch;
            outageShown = HomeView()->IsShowing(OfflinePage());
            SaveWindow("start-without-service-home");
            boxes = std::make_unique<BoxAnswerer>("start-without-service-box-");
            QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
            EXPECT_TRUE(PumpUntil([&] { return watch.runsEnded == 1 && boxes->texts.size() == 2; }, 120000));

            ASSERT_TRUE(service().Refuse(false));
            QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
            EXPECT_TRUE(PumpUntil([&] { return watch.runsEnded == 2; }, 300000));
            EXPECT_EQ(GetBackGUI()->GetTray()->GetState(), C_RJSystray::STATE_IDLE);
            EXPECT_FALSE(HomeView()->IsShowing(OfflinePage()));
            SaveWindow("start-without-service-back-home");
            statuses = watch.statuses;
        },
        C_RJSystray::STATE_OFFLINE, [this] { ASSERT_TRUE(service().Refuse(true)); }, false);
    EXPECT_TRUE(outageShown);
    EXPECT_EQ(boxes->texts,
              QStringList({"Impossible de se connecter au serveur.\n", QString::fromUtf8(kRelaunchQuestion)}));
    EXPECT_EQ(statuses.count(42u), 1);
    EXPECT_FALSE(LogHas(QString::fromUtf8("Clé de chiffrement vide"))) << CoreLog().toStdString();
    EXPECT_TRUE(LogHas("C_RJActionInitRetry::Action() > the service answers"));
    QString items;
    RebuildStoredItems(&items);
    EXPECT_TRUE(items.contains("lettre.txt")) << items.toStdString();
}

} // namespace
