/*
 * Compares the layout, texts and first visibility of the advanced selection window with fixed
 * values, then opens and closes it through the state manager. The registry is seeded before the
 * GUI is built, so the tree has known Office programs to list. While the window is open the main
 * panel must be disabled, and closing must enable it again. Screenshots are saved along the way of
 * both fillings of the tree.
 */
#include "LookFixture.h"

#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/trees/FilterTree.h"
#include "support/PlatformSeeds.h"
#include "support/Screenshot.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class AdvancedSelectionTest : public LookTest {
protected:
    // A test calls this itself, before it uses window or menu. The hive has to be in place before
    // Start(), which builds the window. Only the Word and Excel classes carry an open command;
    // .jpg and .vbs stand for types with none.
    void StartSeeded()
    {
        SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"),
                             "[.doc]\n@=REG_SZ:Word.Document.8\n"
                             "[Word.Document.8]\n@=REG_SZ:Document Microsoft Word\n"
                             "[Word.Document.8\\shell\\open\\command]\n@=REG_SZ:WINWORD.EXE /n\n"
                             "[.xls]\n@=REG_SZ:Excel.Sheet.8\n"
                             "[Excel.Sheet.8]\n@=REG_SZ:Feuille de calcul\n"
                             "[Excel.Sheet.8\\shell\\open\\command]\n@=REG_SZ:EXCEL.EXE\n"
                             "[.jpg]\n@=REG_SZ:jpegfile\n"
                             "[jpegfile]\n@=REG_SZ:Image JPEG\n"
                             "[.vbs]\n@=REG_SZ:VBSFile\n"
                             "[VBSFile]\n@=REG_SZ:Fichier script VBScript\n");
        Start();
        window = look->AdvancedSelection();
        menu = window->MenuPan();
    }

    // Null until StartSeeded() has run, and owned by the GUI.
    C_Panel_AdvancedSelection* window = nullptr;
    C_Panel_AdvancedSelection_MenuPan* menu = nullptr;
};

} // namespace

TEST_F(AdvancedSelectionTest, PanesButtonsAndTreeSitWhereTheyBelong)
{
    StartSeeded();
    // Rectangles are x, y, width, height, relative to the widget's own parent: the tree at 5,5
    // with 440 x 370 ends at 445,375, inside its pane of 450 x 379. The name is there to tell
    // which row failed.
    const struct {
        const char* name;
        QWidget* widget;
        QRect geometry;
        bool visible;
    } cases[] = {
        {"window", window, {31, 101, 712, 450}, false},
        {"menu pane", menu, {0, 0, 245, 450}, true},
        {"tree pane", window->TreePan(), {248, 32, 450, 379}, true},
        {"tree", window->TreePan()->Tree(), {5, 5, 440, 370}, true},
        {"known applications", window->AllAppsButton(), {255, 421, 185, 21}, true},
        {"cancel", window->CancelButton(), {457, 421, 101, 21}, true},
        {"confirm", window->SaveButton(), {575, 421, 101, 21}, true},
        {"add pane", menu->AddPan(), {2, 30, 238, 125}, true},
        {"remove pane", menu->DelPan(), {2, 160, 238, 80}, false},
        {"rename pane", menu->UpdPan(), {2, 255, 238, 80}, false},
        {"add title", menu->AddPan()->TitleField(), {50, 25, 170, 20}, true},
        {"add extension", menu->AddPan()->ExtensionField(), {80, 55, 140, 20}, true},
        {"add button", menu->AddPan()->AddButton(), {150, 85, 80, 20}, true},
        {"remove label", menu->DelPan()->SubjectLabel(), {10, 30, 218, 20}, true},
        {"remove button", menu->DelPan()->DelButton(), {150, 50, 80, 20}, true},
        {"rename field", menu->UpdPan()->TitleField(), {50, 25, 170, 20}, true},
        {"rename button", menu->UpdPan()->UpdButton(), {150, 60, 80, 20}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.geometry, c.widget->geometry()) << c.name;
        // isHidden() reports the widget's own flag, not whether it can be seen. So the children of
        // the closed window count as shown, and so does the remove label although its pane is
        // hidden; isVisible() would be false for them all.
        EXPECT_EQ(c.visible, !c.widget->isHidden()) << c.name;
    }
    EXPECT_EQ("Ajouter les applications connues", window->AllAppsButton()->text());
    EXPECT_EQ("Annuler", window->CancelButton()->text());
    EXPECT_EQ("Valider", window->SaveButton()->text());
    EXPECT_EQ("Ajouter", menu->AddPan()->AddButton()->text());
    EXPECT_EQ("Supprimer", menu->DelPan()->DelButton()->text());
    EXPECT_EQ("Modifier", menu->UpdPan()->UpdButton()->text());
    EXPECT_EQ(QString::fromUtf8("Ajout d'une sélection personnelle"), menu->AddPan()->TitleLabel()->text());

    states->SetState(C_RJStateManager::STATE_ADVANCED_SHOWN, true);
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(mainPanel->isEnabled());
    C_RJTreeFilter* tree = window->TreePan()->Tree();
    // The hive lists .doc before .xls, yet Excel must come first: the groups are in order of
    // title, not of registration.
    EXPECT_EQ((QStringList{"Microsoft Excel", "Microsoft Word"}),
              (QStringList{tree->SystemRow()->child(0)->text(0), tree->SystemRow()->child(1)->text(0)}));
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "advanced_selection_office"));
    // Fills the tree directly, without AllAppsButton. No row is compared afterwards, so the
    // picture is the one record of the result.
    tree->PopulateSystemFilters(false);
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "advanced_selection_all_applications"));

    // The closing state has to undo both effects of the opening one, the visible window and the
    // disabled main panel.
    states->SetState(C_RJStateManager::STATE_ADVANCED_CLOSED, true);
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(mainPanel->isEnabled());
}
