#pragma once

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Panel.h"

// The restore and delete pages: a menu pane on the left and a tree pane with
// a grey border on the right, laid out alike.
template <class MenuPane, class TreePane>
class C_RJStoredDataPage : public C_RJPanel {
public:
    bool Init() override
    {
        SetTitle(QString());
        m_menu = new MenuPane;
        m_tree = new TreePane;
        AddChild(m_menu);
        AddChild(m_tree);
        m_menu->SetGeometry(17, 7, 240, 435);
        m_tree->SetGeometry(262, 7, 480, 450);
        m_menu->Init();
        m_tree->Init();
        m_tree->SetBorder(true, 3, QColor(160, 160, 160));
        // The menu's final place, 5 pixels left of where it was built.
        m_menu->SetGeometry(12, 7, 240, 435);
        m_tree->SetBackground(GetBackGUI()->GetLook()->SkinPicture(SKIN_EMPTY), 0, 0, 0, 0);
        show();
        return true;
    }
    bool Shut() override
    {
        m_tree->Shut();
        m_menu->Shut();
        RemoveChild(nullptr);
        delete m_tree;
        m_tree = nullptr;
        delete m_menu;
        m_menu = nullptr;
        return true;
    }
    void Translate() override
    {
        m_menu->Translate();
        m_tree->Translate();
    }

    MenuPane* MenuPan() const { return m_menu; }
    TreePane* TreePan() const { return m_tree; }

private:
    MenuPane* m_menu = nullptr;
    TreePane* m_tree = nullptr;
};
