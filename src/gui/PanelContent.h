#pragma once

#include "gui/kit/Panel.h"

#include <array>

// The pages of the content band, shared with the state manager.
enum E_RJPage {
    PAGE_HOME = 0,
    PAGE_HISTORY,
    PAGE_SAVE,
    PAGE_CONFIG,
    PAGE_DELETE,
    PAGE_RESTORE,
    PAGE_DATA,
    PAGE_COUNT
};

// The content band: the seven pages, all hidden after Init; the state
// manager shows one at a time.
class C_Panel_Content : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJPanel* Page(int index) const { return m_pages.at(std::size_t(index)); }

private:
    std::array<C_RJPanel*, PAGE_COUNT> m_pages{};
};
