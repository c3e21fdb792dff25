/*
 * Builds the history page from three panes: a list of operations, the entries of one operation and
 * a summary table above them. The page creates, places and initialises the panes, and each pane
 * sets up its tree or label with icons and styles taken from the GUI's look. The GUI and its look
 * must therefore exist before Init runs. Nothing here loads a journal; other code reaches the page
 * through GetHistoryPage and the widgets through the panes' accessors.
 */
#include "gui/pages/PanHistory.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Translator.h"
#include "gui/kit/Label.h"
#include "gui/trees/JournalSummary.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"

bool C_Panel_Content_PanHistory::Init()
{
    SetTitle(QString());
    m_westPan = new C_Panel_Content_PanHistory_WestPan;
    m_centerPan = new C_Panel_Content_PanHistory_CenterPan;
    m_descPan = new C_Panel_Content_PanHistory_OperationDescPan;
    AddChild(m_westPan);
    AddChild(m_centerPan);
    AddChild(m_descPan);
    m_westPan->SetBorder(true, 3, Qt::gray);
    m_centerPan->SetBorder(true, 3, Qt::gray);
    m_descPan->SetBorder(false, 1, Qt::black);
    m_westPan->SetGeometry(16, 7, 236, 452);
    m_centerPan->SetGeometry(261, 120, 480, 339);
    // The summary ends at 9 + 107 = 116 and the entries begin at 120, so a taller summary means
    // moving the entries down.
    m_descPan->SetGeometry(261, 9, 480, 107);
    m_westPan->Init();
    m_centerPan->Init();
    m_descPan->Init();
    show();
    return true;
}

bool C_Panel_Content_PanHistory::Shut()
{
    // The panes delete their widgets here, before the panes themselves are deleted below.
    m_westPan->Shut();
    m_centerPan->Shut();
    m_descPan->Shut();
    RemoveChild(nullptr);
    delete m_westPan;
    m_westPan = nullptr;
    delete m_centerPan;
    m_centerPan = nullptr;
    delete m_descPan;
    m_descPan = nullptr;
    return true;
}

void C_Panel_Content_PanHistory::Translate()
{
    m_westPan->Translate();
    m_centerPan->Translate();
    m_descPan->Translate();
}

bool C_Panel_Content_PanHistory_WestPan::Init()
{
    SetTitle(QString());
    m_list = new C_RJLogsTree;
    m_list->setParent(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setGeometry(2, 2, 232, 448);
    // Changing a widget's parent leaves it hidden in Qt, so it has to be shown explicitly.
    m_list->show();
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    // The journal icons are passed by address and stay the property of the look; Shut deletes only
    // the tree.
    m_list->Init(look->SelectionChecks().data(), &look->JournalIcons());
    show();
    return true;
}

bool C_Panel_Content_PanHistory_WestPan::Shut()
{
    delete m_list;
    m_list = nullptr;
    return true;
}

bool C_Panel_Content_PanHistory_CenterPan::Init()
{
    SetTitle(QString());
    m_entries = new C_RJLogTree;
    m_entries->setParent(this);
    m_entries->setGeometry(2, 2, 476, 334);
    m_entries->setFrameShape(QFrame::NoFrame);
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    m_entries->Init(look->SelectionChecks().data(), &look->IconCache()->Icons(), look->ProgressBox());
    m_entries->show();
    show();
    return true;
}

bool C_Panel_Content_PanHistory_CenterPan::Shut()
{
    m_entries->Clear();
    delete m_entries;
    m_entries = nullptr;
    return true;
}

bool C_Panel_Content_PanHistory_OperationDescPan::Init()
{
    SetTitle(RJT::tr("Operations"));
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_summary = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_summary->setTextFormat(Qt::RichText);
    // The table is laid out to the label's width: a long result wraps in
    // its cell instead of running past the pane.
    m_summary->setWordWrap(true);
    // Gives the label a blank summary to show before there is an operation to describe.
    m_summary->setText(BlankJournalSummaryMarkup());
    m_summary->setGeometry(9, 20, 460, 74);
    m_summary->show();
    SetBackground(GetBackGUI()->GetLook()->SkinPicture(SKIN_PANEL_SMALL), 22, 22, 22, 22);
    show();
    return true;
}

bool C_Panel_Content_PanHistory_OperationDescPan::Shut()
{
    delete m_summary;
    m_summary = nullptr;
    return true;
}

void C_Panel_Content_PanHistory_OperationDescPan::Translate()
{
    SetTitle(RJT::tr("Operations"));
}

// Gives null in three cases: there is no GUI, the panel has not been created, or the panel found
// is of another type, which dynamic_cast turns into null. Callers have to test the result.
C_Panel_Content_PanHistory* GetHistoryPage()
{
    C_RJBackGUI* gui = GetBackGUI();
    return gui ? dynamic_cast<C_Panel_Content_PanHistory*>(gui->GetPanel(PANEL_HISTORY)) : nullptr;
}
