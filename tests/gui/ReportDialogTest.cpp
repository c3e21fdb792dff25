// The report shortcut's dialog: its face, its upload to the service stand-in
// while the GUI goes on, and its crash test.
#include "GuiFixture.h"

#include "ServiceFixture.h"
#include "base/Command.h"
#include "base/IAppCenter.h"
#include "core/CoreParts.h"
#include "gui/Behavior.h"
#include "gui/ReportDialog.h"
#include "support/PlatformSeeds.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QSplashScreen>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog the report shortcut opened.
C_RJReportDialog* OpenedDialog()
{
    // Searched among the top-level widgets because the shortcut hands back no pointer. A closed
    // dialog can linger until its deferred deletion, so hidden ones are passed over; null means
    // that none is open.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<C_RJReportDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The GUI module started against the service stand-in as the front address.
class ReportDialogTest : public ServiceFixture {
protected:
    // The service comes up first, since its address goes into the environment before the core and
    // the GUI are built. A failed ModuleInit makes googletest skip the test body but still run
    // TearDown.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        SeedFewFileTypes();
        qputenv("SOLVANTA_FRONT_URL", QByteArray::fromStdString(Url("/")));
        C_RJBackGUI::SetTrayAvailableForTests(true);
        core = std::make_unique<C_RJCore>(app.get(), std::make_unique<C_RJCoreParts>());
        gui = std::make_unique<C_RJBackGUI>(app.get());
        C_RJLaunchEvent launch(5);
        ASSERT_TRUE(gui->ModuleInit(&launch));
        gui->GetSplash()->hide();   // the screenshot shows the dialog alone
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the GUI goes before the core, and both go while
        // the application object and the service are still there.
        gui.reset();
        core.reset();
        C_RJBackGUI::SetTrayAvailableForTests(std::nullopt);
        qunsetenv("SOLVANTA_FRONT_URL");
        ServiceFixture::TearDown();
    }

    C_RJReportDialog* OpenByShortcut()
    {
        // The dialog is modal, yet this call must return while it is open: the search on the next
        // line counts on finding it visible.
        gui->GetBehavior()->reportShortcut();
        return OpenedDialog();
    }
    QString LogFolder() const { return GetAppCenter()->GetLogPath(); }
    std::vector<svc::RequestRecord> Reports() { return service().log().RequestsTo("/debug.php"); }

    // QApplication keeps references to argc and argv, so they are members declared before it and
    // destroyed after it. For the same reason the application stands before the core and the GUI.
    int argc = 1;
    char name[8] = "gui";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app = NewWidgetApplication(argc, argv);
    std::unique_ptr<C_RJCore> core;
    std::unique_ptr<C_RJBackGUI> gui;
};

TEST_F(ReportDialogTest, ShortcutOpensTheDialogOnTheLogFolder)
{
    QPointer<C_RJReportDialog> dialog = OpenByShortcut();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->size(), QSize(410, 200));
    // Centred on a 1024 by 768 screen: x is (1024 - 410) / 2 = 307 and y is (768 - 200) / 2 = 284.
    EXPECT_EQ(dialog->pos(), QPoint((1024 - 410) / 2, (768 - 200) / 2));
    EXPECT_EQ(dialog->TextLabel()->geometry(), QRect(10, 10, 380, 70));
    EXPECT_EQ(dialog->CrashButton()->geometry(), QRect(10, 90, 100, 25));
    EXPECT_EQ(dialog->CrashDescription()->geometry(), QRect(120, 90, 260, 25));
    EXPECT_EQ(dialog->SendButton()->geometry(), QRect(10, 140, 100, 25));
    EXPECT_EQ(dialog->SendDescription()->pos(), QPoint(120, 145));
    EXPECT_EQ(dialog->SendButton()->text(), "Envoi du journal");
    EXPECT_EQ(dialog->CrashButton()->text(), "Test de crash");
    EXPECT_EQ(dialog->TextLabel()->text(),
              "Ces options sont spécifiquement dédiées à la maintenance de l'application et permettent d'envoyer en "
              "toute confidentialité des informations à l'équipe Solvanta.\nCes informations seront uniquement "
              "utilisées pour corriger et améliorer l'application");
    EXPECT_EQ(dialog->SendDescription()->text(), "envoi le journal d'activité de l'application");
    EXPECT_EQ(dialog->CrashDescription()->text(), "provoque un crash de l'application et demande l'envoi d'un journal");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->repaint();
    SaveScreenshot("report-dialog");

    // Closed without sending, it goes.
    dialog->close();
    // A deletion asked for with deleteLater waits as a posted event, so it is delivered here by
    // hand; the QPointer then turns null by itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

TEST_F(ReportDialogTest, SendingUploadsTheReportWhileTheGuiGoesOn)
{
    // Gives the upload a second part; the bytes are compared with what the service stored.
    WriteAll(LogFolder() + "dump.dmp", "Solvanta crash dump\n");
    // The reply waits, so the core's frame arrives during the upload.
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.prefix = "/debug.php";
    stall.stallMs = 1500;
    stall.count = 1;
    service().faults().Add(stall);

    QPointer<C_RJReportDialog> dialog = OpenByShortcut();
    ASSERT_TRUE(dialog);
    C_RJBehavior* behavior = gui->GetBehavior();
    QList<quint32> handled;
    bool dialogWasWaiting = false;
    // Runs when the GUI handles a frame from the core. The dialog is tested for null first, as it
    // may already have been deleted by then.
    behavior->SetCommandHookForTests([&](I_RJCommand* command) {
        handled << command->GetId();
        dialogWasWaiting = dialog && !dialog->isEnabled();
    });
    // The click returns with the upload still under way, which is why the disabled dialog and the
    // wait cursor can be seen right after it.
    QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_EQ(dialog->cursor().shape(), Qt::WaitCursor);

    const C_RJCommand ping(CMD_PING);
    behavior->ConnectionReceive(ping.GetBuffer(), ping.GetSize());
    ASSERT_TRUE(PumpUntil([&] { return !handled.isEmpty(); }));
    EXPECT_EQ(handled, QList<quint32>{CMD_PING});
    EXPECT_TRUE(dialogWasWaiting) << "the core's frame was handled during the upload";

    ASSERT_TRUE(PumpUntil([&] { return dialog.isNull(); }, 60000)) << "the dialog goes once sent";
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    // Keyed by part name, so two parts of one name would collapse and fail the size check. That
    // check precedes the lookups because operator[] would quietly add an empty path for a missing
    // name.
    std::map<std::string, std::string> parts;
    for (const svc::Part& part : reports[0].parts)
        parts[part.name] = part.storedPath;
    ASSERT_EQ(parts.size(), 2u) << "the report and the log folder's dump";
    EXPECT_EQ(ReadAll(QString::fromStdString(parts["dump"])), "Solvanta crash dump\n");
    const QString report = QString::fromStdString(parts["tmp_name"]);
    // The archive is first tested as a whole, then unpacked; just its opening line is compared.
    EXPECT_EQ(RunProgram("gzip", {"-t", report}).exitCode, 0);
    EXPECT_TRUE(RunProgram("gunzip", {"-c", report}).out.startsWith("RJBACK Version : 4.0.6.1199\n"));
    // The hook holds references to this test's locals, so it is taken off before they go out of
    // scope.
    behavior->SetCommandHookForTests(nullptr);
}

TEST_F(ReportDialogTest, WithoutAnAddressSendingDoesNothing)
{
    QPointer<C_RJReportDialog> dialog =
        new C_RJReportDialog("Texte", "Envoi", "Crash", "envoi", "crash", LogFolder(), gui.get());
    // Empties the address after construction. The constructor has already shown the dialog, as the
    // next line checks without any call to show().
    dialog->SetUrl(QString());
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->SendButton(), Qt::LeftButton);
    // Had the click queued the dialog's deletion, it would happen here and the QPointer would be
    // null on the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ReportDialogTest, CrashTestLeavesTheDumpAndTheMarker)
{
    // Forked, so the child crashes in this test's folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    QPointer<C_RJReportDialog> dialog = OpenByShortcut();
    ASSERT_TRUE(dialog);
    // The click happens in the child process, so the parent's dialog is untouched. ExitedWithCode
    // refuses a death by signal: the crash has to end in an ordinary exit with 255, although the
    // dump names signal 11. The empty pattern accepts any error output, and the files the child
    // left are read below.
    EXPECT_EXIT(QTest::mouseClick(dialog->CrashButton(), Qt::LeftButton), testing::ExitedWithCode(255), "");
    EXPECT_TRUE(ReadAll(LogFolder() + "dump.dmp").startsWith("Solvanta crash dump\nsignal: 11\n"));
    EXPECT_TRUE(ReadAll(LogFolder() + "Core.log").contains("C_RJReportDialog::crashClick()"));
    EXPECT_TRUE(QFile::exists(LogFolder() + "crash.pending"));
}
