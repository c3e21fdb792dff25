#pragma once

#include "gui/kit/IconCache.h"
#include "gui/kit/Panel.h"
#include "gui/ProgressInfo.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>

#include <array>
#include <memory>
#include <vector>

class C_Panel_AdvancedSelection;
class C_Panel_Main;
class C_RJFooterDisplay;
class C_RJIconCache;
class C_RJLabel;
class C_RJMessageBox;
class C_RJProgressBox;

// The skin pictures the look loads once for the panels' backgrounds.
enum E_RJSkinPicture {
    SKIN_CLOSE,
    SKIN_SYSPOP,
    SKIN_POPUP,
    SKIN_PANEL_PROGRESS,
    SKIN_PANEL_HEADER,
    SKIN_PANEL_FOOTER,
    SKIN_PANEL_CONTENT,
    SKIN_PANEL_SMALL,
    SKIN_PANEL_MAIN,
    SKIN_TAB,
    SKIN_PANEL_FILTER,
    SKIN_EMPTY,
    SKIN_PICTURE_COUNT
};

// The widths of a background picture's fixed edges.
struct S_RJBorders {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The main window's content: the main panel and the advanced selection
// window, the shared boxes, the skin pictures with their borders, the icon
// lists and the trees' check pictures. It drags the frameless window by its
// top band and offers the footer's status and progress display.
class C_RJBackLook : public C_RJPanel {
public:
    static constexpr int kIconTiles = 25;
    static constexpr int kConfigurationIcons = 18;
    static constexpr int kJournalIcons = 9;
    static constexpr int kCheckStates = 4;

    C_RJBackLook();
    ~C_RJBackLook() override;

    bool Init() override;
    bool Shut() override;
    void Translate() override;

    // The footer's status lines; the second is shortened to its label.
    void SetStatus(const QString& first, const QString& second, bool autoClear);
    void ShowProgress(const C_RJProgressInfo& info);
    void ShowFooterProgress(bool on);
    // Writes what the status and progress calls left pending; code that reads
    // a footer label calls it first.
    void FlushFooter();
    // The save page's summary: the totals of a calculation, with the
    // over-quota line when a quota is set and exceeded.
    void ShowCalculation(qint64 size, int files, int mails);
    // The backup tree's view options and the last calculation kept in the
    // GUI store.
    void ShowSelectionSummary();
    // The save page's summary from the calculation kept in the GUI store.
    void ShowStoredCalculation();
    // Reloads the core's settings and shows them again; false when they do
    // not load (nothing else happens then).
    bool RefreshSettings();
    void RefreshHome();

    C_Panel_Main* MainPanel() const { return m_mainPanel; }
    C_Panel_AdvancedSelection* AdvancedSelection() const { return m_advancedSelection; }
    C_RJMessageBox* MessageBox() const { return m_messageBox; }
    C_RJProgressBox* ProgressBox() const { return m_progressBox; }
    C_RJIconCache* IconCache() const { return m_iconCache.get(); }
    const QList<QIcon>& ConfigurationIcons() const { return m_configurationIcons; }
    const QIcon* JournalIcon(int index) const;
    int JournalIconCount() const { return int(m_journalIcons.size()); }
    const C_RJIconList& JournalIcons() const { return m_journalIcons; }
    const std::array<QPixmap, kCheckStates>& SelectionChecks() const { return m_selectionChecks; }
    const std::array<QPixmap, kCheckStates>& FilterChecks() const { return m_filterChecks; }
    const QPixmap& SkinPicture(E_RJSkinPicture which) const { return m_skin.at(which); }
    S_RJBorders Borders(E_RJSkinPicture which) const;
    // The picture as the panel's background with its own borders.
    void SetSkinBackground(C_RJPanel* panel, E_RJSkinPicture which) const;
    C_RJFooterDisplay* FooterDisplay() const { return m_footerDisplay.get(); }
    bool IsDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void LoadSkinPictures();
    void LoadIcons();
    C_RJLabel* SummaryLabel() const;

    C_Panel_Main* m_mainPanel = nullptr;
    C_Panel_AdvancedSelection* m_advancedSelection = nullptr;
    C_RJMessageBox* m_messageBox = nullptr;
    C_RJProgressBox* m_progressBox = nullptr;
    std::unique_ptr<C_RJIconCache> m_iconCache;
    QList<QIcon> m_configurationIcons;
    C_RJIconList m_journalIcons;
    std::array<QPixmap, kCheckStates> m_selectionChecks;
    std::array<QPixmap, kCheckStates> m_filterChecks;
    std::array<QPixmap, SKIN_PICTURE_COUNT> m_skin;
    std::array<S_RJBorders, SKIN_PICTURE_COUNT> m_borders{};
    QPoint m_dragOrigin;
    bool m_dragging = false;
    QString m_lastDrives;
    QString m_lastMailers;
    std::unique_ptr<C_RJFooterDisplay> m_footerDisplay;
};
