#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content_PanHome_FreeSpacePan_QUELTA;
class C_RJWebView;

// The home page's right column: the storage pane over the view of the news
// page, which a frame clips to its size.
class C_Panel_Content_PanHome_HtmlPan : public C_RJPanel {
public:
    virtual bool Refresh() = 0;
};

class C_Panel_Content_PanHome_HtmlPan_QUELTA : public C_Panel_Content_PanHome_HtmlPan {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    bool Refresh() override;

    C_RJPanel* BrowserFrame() const { return m_frame; }
    C_RJWebView* Browser() const { return m_browser; }
    C_Panel_Content_PanHome_FreeSpacePan_QUELTA* FreeSpacePan() const { return m_freeSpace; }

private:
    C_RJPanel* m_frame = nullptr;
    C_RJWebView* m_browser = nullptr;
    C_Panel_Content_PanHome_FreeSpacePan_QUELTA* m_freeSpace = nullptr;
};
