// The save page in process with the real core (GuiProgramTest): the user's
// documents folder holds a generated tree; the user ticks it less one
// sub-folder, has its size calculated and backs it up. The totals are checked
// against find and Python's os.walk, the kept totals through openssl, the
// stored items rebuilt by outside tools and checked with sha256sum.
#include "GuiFixture.h"
#include "GuiProgramFixture.h"
#include "TreeRows.h"

#include "base/IAppCenter.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveAction.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"
#include "support/Process.h"
#include "support/PumpUntil.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sub-folder left out of the selection.
const char kUnticked[] = "d03";

// The bytes of the files below the folder, less those of one sub-folder, as
// Python's os.walk finds them.
const char kWalkBytes[] = R"(
import os, sys
top, skip = sys.argv[1], sys.argv[2]
total = 0
for root, dirs, files in os.walk(top):
    if root == top:
        dirs.remove(skip)
    total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
print(total)
)";

// The folder is passed as $1 and quoted, so blanks and accents in its path survive the shell; the
// extra "sh" only fills $0. The count is the number of lines find prints, so a file name must not
// hold a line break.
qint64 FileCount(const QString& folder)
{
    const ProgramResult found = RunProgram("sh", {"-c", "find \"$1\" -type f | wc -l", "sh", folder});
    EXPECT_EQ(found.exitCode, 0);
    return found.out.trimmed().toLongLong();
}

void ClickTab(E_RJTab tab)
{
    QTest::mouseClick(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(tab), Qt::LeftButton);
}

// A left click on the row's check picture.
void ClickCheck(C_RJBackTree* tree, C_RJBackTreeItem* row)
{
    // The row has to be scrolled into view first: visualItemRect gives viewport coordinates, and a
    // click outside the viewport would not land on the row.
    tree->scrollToItem(row);
    const QRect rect = tree->visualItemRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + C_RJTree::kCheckOffset + C_RJTree::kCheckSide / 2, rect.center().y()));
}

} // namespace

// Lays out the home folder and records the checksums that the rebuilt backup is later compared
// with.
class GuiSavePageTest : public GuiProgramTest {
protected:
    void SetUp() override
    {
        GuiProgramTest::SetUp();
        tree = env.UserHome() + "Documents/";
        const ProgramResult generated = RunProgram(
            "python3", {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/bench/gen_tree.py", "--files", "300",
                        "--bytes", "4000000", "--out", tree});
        ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
        // This name carries blanks and accents through selection, storage and rebuilding. The
        // empty file below adds one to the file count and nothing to the byte total, so the two
        // totals are tested independently.
        Put("dossier avec blancs/été à Noël.txt", "des accents et des blancs\n");
        Put("vide", "");
        WriteAll(env.UserHome() + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        // Paths are recorded relative to the tree, as ./name, so the same list can be checked from
        // another folder. The null-separated form through find, sort and xargs keeps names with
        // blanks whole.
        const ProgramResult manifest = RunProgram(
            "sh", {"-c", "cd \"$1\" && find . -type f -not -path \"./$2/*\" -print0 | sort -z | xargs -0 sha256sum",
                   "sh", tree, kUnticked});
        ASSERT_EQ(manifest.exitCode, 0);
        WriteAll(env.Path("manifest"), manifest.out);
        // Nothing selected yet: the icon starts in its empty-selection state.
        const QString data = env.UserHome() + ".local/share/Solvanta/";
        QDir().mkpath(data);
        WriteAll(data + "dossiers.txt", QByteArray("RJ\x01\x01"));
    }
};

TEST_F(GuiSavePageTest, TickedDocumentsAreCalculatedAndBackedUp)
{
    // Each count covers all depths, so the subtraction leaves exactly the ticked files: 302 in all
    // with 40 below d03 would give 262.
    const qint64 files = FileCount(tree) - FileCount(tree + kUnticked);
    // The script removes the skipped folder from dirs in place, which stops os.walk from entering
    // it. If that folder is absent, remove raises an error and the exit code check ends the test.
    const ProgramResult walked = RunPython(kWalkBytes, {tree, kUnticked});
    ASSERT_EQ(walked.exitCode, 0) << walked.err.toStdString();
    const qint64 bytes = walked.out.trimmed().toLongLong();
    ASSERT_GT(files, 0);
    // Filled by the scenario through reference captures and checked after it. An ASSERT inside the
    // lambda leaves only the lambda, so summary may still be empty afterwards; the hasMatch check
    // then stops the test.
    QString summary, size;
    QByteArray store;
    RunScenario(
        [&] {
            ClickTab(TAB_SAVE);
            C_Panel_Content_PanSave* page = GetSavePage();
            C_RJBackTree* backTree = page->TreePan()->Tree();
            C_Panel_Content_PanSave_MenuPan_Action_QUELTA* action = page->MenuPan()->ActionPan();
            C_RJButton* calculate = page->MenuPan()->SelectionPan()->CalculateButton();
            ASSERT_TRUE(PumpUntil([&] { return BackTreeRow(backTree, "Mes documents") != nullptr; }, 60000));

            // The whole documents folder, confirmed in the box, less one sub-folder.
            AnswerBoxWhenShown("save-e2e-whole-documents", 0);
            // The answer to the box is arranged before this click, since the click is what brings
            // the box up.
            ClickCheck(backTree, BackTreeRow(backTree, "Mes documents"));
            ASSERT_EQ(BackTreeRow(backTree, "Mes documents")->state, 1);
            C_RJBackTreeItem* left = BackTreeRow(backTree, QString("Mes documents/") + kUnticked);
            ASSERT_TRUE(left);
            // Ticking the parent covers this row too, so one click on it takes it out of the
            // selection.
            ClickCheck(backTree, left);
            EXPECT_EQ(left->state, 0);
            EXPECT_TRUE(action->SaveButton()->isVisible());
            SaveWindow("save-e2e-ticked");
            QTest::mouseClick(action->SaveButton(), Qt::LeftButton);
            EXPECT_FALSE(action->SaveButton()->isVisible());
            EXPECT_EQ(GetBackGUI()->GetTray()->GetState(), 0);

            QTest::mouseClick(calculate, Qt::LeftButton);
            // The button's label doubles as the progress sign: it changes on the click and returns
            // to its first text when the calculation ends, which the wait below relies on.
            EXPECT_EQ(calculate->text(), RJT::tr("Arreter"));
            SaveWindow("save-e2e-calculating");
            EXPECT_TRUE(PumpUntil([&] { return calculate->text() == RJT::tr("Calculer"); }, 300000));
            summary = page->MenuPan()->SelectionPan()->SummaryLabel()->text();
            // The expected size is formatted with the interface's own labels, so it can be
            // searched for as text in the summary.
            size = FormatByteSize(bytes, GetBackGUI()->GetDisplayLabels());
            store = OpensslDecipher(GetAppCenter()->GetUserDataPath() + "config.cfg");
            SaveWindow("save-e2e-result");

            ClickTab(TAB_HOME);
            QTest::mouseClick(GetHomePage()->MenuPan()->ManualBackupPan()->StartButton(), Qt::LeftButton);
            // The end of the backup is recognised by this log entry, not by a widget.
            EXPECT_TRUE(PumpUntil([&] { return LogHas("SetState(12, 0)"); }, 300000));
            SaveWindow("save-e2e-backed-up");
        },
        3);

    const QRegularExpressionMatch counted = QRegularExpression("Fichiers : (\\d+)").match(summary);
    ASSERT_TRUE(counted.hasMatch()) << summary.toStdString();
    EXPECT_EQ(counted.captured(1).toLongLong(), files) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Taille : " + size)) << summary.toStdString() << " / " << size.toStdString();
    // Whole lines are compared, so an expected calculate_nbf=26 cannot be satisfied by
    // calculate_nbf=262.
    const QStringList lines = QString::fromUtf8(store).split('\n');
    EXPECT_TRUE(lines.contains("calculate_nbf=" + QString::number(files))) << store.toStdString();
    EXPECT_TRUE(lines.contains("calculate_size=" + QString::number(bytes))) << store.toStdString();
    EXPECT_TRUE(lines.contains("calculate_nbm=0")) << store.toStdString();
    // The date depends on when the test runs, so only a value starting with a digit is required.
    EXPECT_FALSE(lines.filter(QRegularExpression("^calculate_date=\\d")).isEmpty()) << store.toStdString();

    QString items;
    const QString rebuilt = RebuildStoredItems(&items);
    // The stored names are relative to the documents folder.
    EXPECT_FALSE(items.contains(rebuilt + kUnticked + "/")) << items.toStdString();
    // Run from the rebuilt folder, so the relative names of the manifest resolve there. A missing
    // or altered file gives a non-zero exit code, and --quiet leaves only the failures in the
    // output.
    const ProgramResult check = RunProgram(
        "sh", {"-c", "cd \"$1\" && sha256sum -c --quiet \"$2\"", "sh", rebuilt, env.Path("manifest")});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString() << items.toStdString();
    // The checksum run ignores files that are not in the manifest; the equal count rules out extra
    // ones.
    EXPECT_EQ(FileCount(rebuilt), files);
}
