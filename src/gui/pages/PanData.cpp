/*
 * Builds a page with a two-button menu on the left and a tree without items on the right. The page
 * creates both panes, adds and places them, then lets each create its own widgets in Init.
 * Translate goes down the same path and needs those widgets, so it is valid only between Init and
 * Shut.
 */
#include "gui/pages/PanData.h"

#include "base/Translator.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Button.h"

#include <QTreeWidget>

bool C_Panel_Content_PanData::Init()
{
    SetTitle(QString());
    m_menu = new C_Panel_Content_PanData_MenuPan;
    m_tree = new C_Panel_Content_PanData_TreePan;
    AddChild(m_menu);
    AddChild(m_tree);
    m_tree->SetBorder(true, 3, QColor(Qt::gray));
    m_menu->SetGeometry(12, 7, 240, 435);
    m_tree->SetGeometry(262, 33, 480, 428);
    m_menu->Init();
    m_tree->Init();
    show();
    return true;
}

bool C_Panel_Content_PanData::Shut()
{
    // Each pane frees its own widgets first, while the pane that is their parent still exists.
    m_tree->Shut();
    m_menu->Shut();
    RemoveChild(nullptr);
    delete m_tree;
    m_tree = nullptr;
    delete m_menu;
    m_menu = nullptr;
    return true;
}

void C_Panel_Content_PanData::Translate()
{
    m_menu->Translate();
    m_tree->Translate();
}

bool C_Panel_Content_PanData_MenuPan::Init()
{
    SetTitle(QString());
    m_restore = new C_RJButton(this);
    m_delete = new C_RJButton(this);
    const QList<QIcon>& icons = GetBackGUI()->GetLook()->ConfigurationIcons();
    // Index 11 needs at least twelve icons. With a shorter list both buttons keep their text and
    // go without an icon, instead of reading past the end.
    if (icons.size() > 11) {
        m_restore->setIcon(icons[10]);
        m_delete->setIcon(icons[11]);
    }
    m_restore->setGeometry(22, 13, 180, 23);
    m_delete->setGeometry(22, 43, 180, 23);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanData_MenuPan::Shut()
{
    delete m_restore;
    m_restore = nullptr;
    delete m_delete;
    m_delete = nullptr;
    return true;
}

void C_Panel_Content_PanData_MenuPan::Translate()
{
    m_restore->setText(RJT::tr("RESTAURATION"));
    m_delete->setText(RJT::tr("NETTOYAGE"));
}

bool C_Panel_Content_PanData_TreePan::Init()
{
    SetTitle(QString());
    m_tree = new QTreeWidget(this);
    m_tree->setFrameShape(QFrame::NoFrame);
    // Without columns of its own: Qt's default header would read "1".
    m_tree->setHeaderHidden(true);
    m_tree->setGeometry(2, 2, 474, 422);
    show();
    return true;
}

bool C_Panel_Content_PanData_TreePan::Shut()
{
    delete m_tree;
    m_tree = nullptr;
    return true;
}
