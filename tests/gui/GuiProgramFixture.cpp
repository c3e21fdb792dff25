/*
 * Runs the whole program inside the test process against the test service and drives its window as
 * a user would. SetUp prepares the account, the program folder and a recorded tray. RunScenario
 * then starts the program with parts that queue the scenario on the event loop, where it waits for
 * the window to be ready, acts and quits. The free functions are meant to be called from within a
 * scenario, as they reach the window through GetBackGUI().
 */
#include "GuiProgramFixture.h"

#include "ProgramParts.h"
#include "demo.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/Systray.h"
#include "gui/TrayIcon.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanHistory.h"
#include "gui/trees/LogsTree.h"
#include "support/Process.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The production parts; the scenario runs once the event loop does. The
// parts note when the GUI handles the core's announcement of the news page,
// which comes once its pictures are fetched.
class ScenarioParts : public C_RJProgramParts {
public:
    ScenarioParts(std::function<void()> scenario, std::function<void()> atStart)
        : m_scenario(std::move(scenario)), m_atStart(std::move(atStart))
    {
    }
    void ExchangeLinkConfigs() override
    {
        C_RJProgramParts::ExchangeLinkConfigs();
        // An empty function tests false, so the default `atStart` is skipped.
        if (m_atStart)
            m_atStart();
        GetBackGUI()->GetBehavior()->SetCommandHookForTests([this](I_RJCommand* command) {
            // Once set, the flag stays set: later commands pass through the hook without clearing
            // it.
            m_newsAnnounced = m_newsAnnounced || command->GetId() == CMD_HOME_PAGE;
        });
        QTimer::singleShot(0, m_scenario);
    }
    bool NewsAnnounced() const { return m_newsAnnounced; }

private:
    std::function<void()> m_scenario;
    std::function<void()> m_atStart;
    bool m_newsAnnounced = false;
};

} // namespace

QByteArray RandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The range is counted in 32-bit words, so `size` is to be a multiple of four: 600000 bytes
    // are 150000 words.
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

void SaveWindow(const QString& name)
{
    SaveScreenshotImage(GetBackGUI()->grab().toImage(), name);
}

void AnswerBoxWhenShown(const QString& screenshot, int button, QString* text)
{
    // On the heap because it outlives this call. Arm it before the click that opens the box, as
    // that click may not return until the box is answered; `text` must stay valid until then.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, screenshot, button, text] {
        C_RJMessageBox* box = GetBackGUI()->GetLook()->MessageBox();
        // Waits for the wanted button too: index 1 needs at least two buttons.
        if (!box->isVisible() || box->Buttons().size() <= button)
            return;
        // Stopped before the click, so that events handled during it cannot make this timer answer
        // again. Deletion is deferred because the timer is still emitting its signal.
        timer->stop();
        timer->deleteLater();
        if (text)
            *text = box->TextLabel()->text();
        SaveScreenshotImage(box->grab().toImage(), screenshot);
        QTest::mouseClick(box->Buttons()[button], Qt::LeftButton);
    });
    timer->start(20);
}

QString NewestRunSummary(const QString& kind)
{
    QTest::mouseClick(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
    C_Panel_Content_PanHistory* page = GetHistoryPage();
    QTreeWidget* list = page->WestPan()->OperationsList();
    // Without exactly one day row there is no newest run; child(0) is also null for a day without
    // rows.
    QTreeWidgetItem* newest = list->topLevelItemCount() == 1 ? list->topLevelItem(0)->child(0) : nullptr;
    if (!newest || !newest->text(0).endsWith(" : " + kind)) {
        // Unlike an ASSERT, this can be used in a function that returns a value, but it does not
        // leave it, hence the return below.
        ADD_FAILURE() << "the newest run is not a " << kind.toStdString() << ": "
                      << (newest ? newest->text(0).toStdString() : std::string("no row of a single day"));
        return QString();
    }
    list->setCurrentItem(newest);
    return page->OperationDescPan()->SummaryLabel()->text();
}

void GuiProgramTest::SetUp()
{
    // The base comes first, as the steps below use its service and folders.
    ServiceFixture::SetUp();
    svc::SetUpDemo(ServiceDir());
    svc::SetUpDemoUpdates(service());
    const QString base = QString::fromStdString(service().BaseUrl());
    qputenv("SOLVANTA_FRONT_URL", (base + "/").toUtf8());
    const QString bin = qEnvironmentVariable("SOLVANTA_TEST_BIN_DIR");
    ASSERT_TRUE(QFile::copy(bin + "/libRJTar.so", env.Home() + "libRJTar.so"));
    const ProgramResult seeded = RunProgram(
        bin + "/../tests/seed-config",
        {env.Home() + "config.cfg", "--if-missing", "url_cgi_gonogo=" + base + "/cgi/gonogo.cgi",
         "url_stats=" + base + "/cgi/stats.cgi", "url_homenews=" + base + "/news/index.html"});
    ASSERT_EQ(seeded.exitCode, 0) << seeded.err.toStdString();
    SeedFewFileTypes();

    C_RJBackGUI::SetTrayAvailableForTests(true);
    // The factory captures this fixture and its recorder, so TearDown withdraws it before they go.
    // The kept activation lets a test act on the icon.
    TrayIcon::SetBackendFactoryForTests([this](I_RJTrayBackend::Activation activation) {
        recorder.activation = std::move(activation);
        return std::make_unique<RecordingBackend>(recorder);
    });
}

void GuiProgramTest::TearDown()
{
    TrayIcon::SetBackendFactoryForTests(nullptr);
    C_RJBackGUI::SetTrayAvailableForTests(std::nullopt);
    qunsetenv("SOLVANTA_FRONT_URL");
    ServiceFixture::TearDown();
}

void GuiProgramTest::Put(const QString& relative, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(tree + relative).path());
    WriteAll(tree + relative, bytes);
}

void GuiProgramTest::RunScenario(const std::function<void()>& scenario, int idleTrayState,
                                 const std::function<void()>& atStart, bool withNews)
{
    // The scenario's wrapper needs the object it is being passed to, so it goes through this
    // pointer. It is filled before the program starts, and the wrapper runs only from the event
    // loop.
    ScenarioParts* started = nullptr;
    ScenarioParts parts(
        [&] {
            const bool ready = PumpUntil(
                [&] {
                    return GetBackGUI()->isVisible() && GetBackGUI()->GetTray()->GetState() == idleTrayState
                           && (!withNews || started->NewsAnnounced());
                },
                120000);
            EXPECT_TRUE(ready) << "the window did not show with the icon in state " << idleTrayState
                               << " and the news";
            if (ready)
                scenario();
            // Reached even when the window never became ready or an ASSERT left the scenario
            // early; otherwise the program would run on and the test would hang.
            GetBackGUI()->Quit();
        },
        atStart);
    started = &parts;
    // The argument count and strings must live as long as the Qt application, which keeps
    // referring to them; here they last until the program returns.
    int argc = 1;
    char name[] = "Solvanta";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(::RunProgram(argc, argv, parts), 0);
}

QString GuiProgramTest::CoreLog() const
{
    return QString::fromUtf8(ReadAll(env.Home() + "Log/Core.log"));
}

bool GuiProgramTest::LogHas(const QString& text) const
{
    return CoreLog().contains(text);
}

QString GuiProgramTest::RebuildStoredItems(QString* items)
{
    const auto account = svc::ReadAccount(ServiceDir(), "DEMO0001");
    EXPECT_TRUE(account);
    // EXPECT records the failure but goes on, so this check keeps the empty account from being
    // read below.
    if (!account)
        return {};
    const QString rebuilt = env.Path("rebuilt/");
    const ProgramResult rebuild = RunPython(
        ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
        {QString::fromStdString(account->folder), kDemoKey1, kDemoKey2, rebuilt});
    // A failed rebuild marks the test as failed, yet the folder is still returned and may be
    // incomplete.
    EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err.toStdString();
    if (items)
        *items = QString::fromUtf8(rebuild.out);
    return rebuilt;
}
