/*
 * Stacks the storage pane over a web view that shows a local news page. The view is a child of the
 * frame, so it is placed in the frame's coordinates and deleted with it. Translate and Refresh
 * concern the storage pane alone and need Init to have run.
 */
#include "gui/pages/PanHomeHtml.h"

#include "gui/pages/PanHomeFreeSpace.h"
#include "gui/pages/WebView.h"

#include <QFileInfo>

bool C_Panel_Content_PanHome_HtmlPan_QUELTA::Init()
{
    SetTitle(QString());
    m_freeSpace = new C_Panel_Content_PanHome_FreeSpacePan_QUELTA;
    m_frame = new C_RJPanel;
    m_browser = new C_RJWebView(m_frame);
    m_freeSpace->SetGeometry(2, 2, 476, 120);
    m_frame->SetGeometry(1, 122, 478, 330);
    AddChild(m_freeSpace);
    AddChild(m_frame);
    // Larger than the frame and shifted by two pixels, so the frame cuts the view on all four
    // sides.
    m_browser->setGeometry(-2, -2, 500, 454);
    // The frame shows the view from (2, 2) on, 478 x 330: the page keeps to
    // that part, so no line runs under the frame's edges.
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->SetVisibleArea(QRect(2, 2, 478, 330));
    const QString news = C_RJWebView::NewsFolder() + QStringLiteral("index.html");
    // A missing news page is no error: nothing is loaded and Init goes on.
    if (QFileInfo::exists(news))
        m_browser->Navigate(news);
    m_freeSpace->Init();
    show();
    return true;
}

bool C_Panel_Content_PanHome_HtmlPan_QUELTA::Shut()
{
    m_freeSpace->Shut();
    RemoveChild(nullptr);
    delete m_freeSpace;
    m_freeSpace = nullptr;
    delete m_frame; // with the browser
    m_frame = nullptr;
    m_browser = nullptr;
    return true;
}

void C_Panel_Content_PanHome_HtmlPan_QUELTA::Translate()
{
    m_freeSpace->Translate();
}

bool C_Panel_Content_PanHome_HtmlPan_QUELTA::Refresh()
{
    return m_freeSpace->Refresh();
}
