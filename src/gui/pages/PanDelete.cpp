/*
 * Builds the two panes of a page for deleting stored data: a left column that shows either a
 * warning or a password prompt, and a tree with a version list. The left column owns both views
 * and ShowDeleteCode switches between them. The tree pane creates its two widgets and leaves their
 * setup, translation and closing to the shared stored-tree functions. The panes must be
 * initialised before they are translated or switched, since their widgets are used without a test.
 */
#include "gui/pages/PanDelete.h"

#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/RestoreTree.h"

#include <QComboBox>
#include <QLineEdit>

bool C_Panel_Content_PanDelete_MenuPan::Init()
{
    SetTitle(QString());
    m_desc = new C_Panel_Content_PanDelete_MenuPan_DescPan;
    m_clean = new C_RJButton(this);
    m_code = new C_Panel_Content_PanData_DeleteCodePan;
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    look->SetSkinBackground(m_desc, SKIN_PANEL_SMALL);
    look->SetSkinBackground(m_code, SKIN_PANEL_SMALL);
    AddChild(m_code);
    AddChild(m_desc);
    m_desc->SetGeometry(0, 0, 238, 261);
    m_clean->setGeometry(56, 407, 120, 21);
    // Shares its origin and width with the warning pane, so the two overlap and only one may be
    // visible at a time.
    m_code->SetGeometry(0, 0, 238, 170);
    m_desc->Init();
    m_code->Init();
    // Hidden after its Init so that the column starts with the warning; the clean button starts
    // hidden as well.
    m_code->hide();
    m_clean->hide();
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanDelete_MenuPan::Shut()
{
    m_desc->Shut();
    m_code->Shut();
    RemoveChild(nullptr);
    delete m_code;
    m_code = nullptr;
    delete m_clean;
    m_clean = nullptr;
    delete m_desc;
    m_desc = nullptr;
    return true;
}

void C_Panel_Content_PanDelete_MenuPan::Translate()
{
    m_desc->Translate();
    m_code->Translate();
    m_clean->setText(RJT::tr("Nettoyer"));
}

void C_Panel_Content_PanDelete_MenuPan::ShowDeleteCode(bool on)
{
    m_desc->setVisible(!on);
    m_code->setVisible(on);
    // Hides the button but never brings it back: after a call with true and then false the warning
    // is visible again and the button is still hidden. Code that wants it must show it itself.
    if (on)
        m_clean->hide();
}

bool C_Panel_Content_PanDelete_MenuPan_DescPan::Init()
{
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_warning = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_warning->setWordWrap(true);
    m_warning->setTextFormat(Qt::RichText);
    m_warning->setGeometry(15, 25, 210, 210);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanDelete_MenuPan_DescPan::Shut()
{
    delete m_warning;
    m_warning = nullptr;
    return true;
}

void C_Panel_Content_PanDelete_MenuPan_DescPan::Translate()
{
    SetTitle(RJT::tr("Nettoyage"));
    // The application name is joined on outside the translated text, so translations must read as
    // the continuation of a sentence that starts with it.
    m_warning->setText(GetAppName() + QLatin1Char(' ')
                       + RJT::tr("vous recommande la plus grande prudence dans le choix des donnees a nettoyer de "
                                 "votre espace de sauvegarde.<br><br>Les elements selectionnes seront definitivement "
                                 "perdus une fois que vous aurez valide votre choix."));
}

bool C_Panel_Content_PanData_DeleteCodePan::Init()
{
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_prompt = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_prompt->setWordWrap(true);
    m_password = new QLineEdit(this);
    // Only the display is masked; text() still returns what was typed.
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new C_RJButton(this);
    m_prompt->setGeometry(20, 30, 210, 60);
    m_password->setGeometry(20, 100, 97, 17);
    m_confirm->setGeometry(130, 100, 94, 21);
    // Neither translates nor shows itself, unlike the warning pane: the menu pane's Init supplies
    // the texts through its own Translate and keeps this pane hidden.
    return true;
}

bool C_Panel_Content_PanData_DeleteCodePan::Shut()
{
    delete m_confirm;
    m_confirm = nullptr;
    delete m_password;
    m_password = nullptr;
    delete m_prompt;
    m_prompt = nullptr;
    return true;
}

void C_Panel_Content_PanData_DeleteCodePan::Translate()
{
    SetTitle(RJT::tr("Suppression"));
    m_prompt->setText(RJT::tr("Veuillez saisir votre mot de passe pour acceder a la suppresion de vos donnees."));
    m_confirm->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanDelete_TreePan::Init()
{
    SetTitle(QString());
    m_tree = new C_RJDeleteTree(this);
    m_versions = new QComboBox(this);
    m_versions->setGeometry(2, 5, 250, 18);
    show();
    InitStoredTree(m_tree, m_versions);
    return true;
}

bool C_Panel_Content_PanDelete_TreePan::Shut()
{
    ShutStoredTree(m_tree, m_versions);
    // Cleared so that Tree() and VersionChoice() return null once the pane is closed.
    m_tree = nullptr;
    m_versions = nullptr;
    return true;
}

void C_Panel_Content_PanDelete_TreePan::Translate()
{
    TranslateStoredTree(m_tree, m_versions);
}
