#pragma once

// Forms 0 to 2 of the configuration page: general options, number of
// versions, planning.

#include "gui/kit/Panel.h"

#include <array>

class C_RJButton;
class C_RJLabel;
class C_RJTavelTimeEdit;
class QCheckBox;
class QComboBox;

// What the backup tree shows.
class C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // GUI "tree_view_hidden" and "tree_view_file", read as flags ("1", "-1").
    virtual void Refresh();

    QCheckBox* HiddenFilesBox() const { return m_hiddenFiles; }
    QCheckBox* FolderContentBox() const { return m_folderContent; }

private:
    QCheckBox* m_hiddenFiles = nullptr;
    QCheckBox* m_folderContent = nullptr;
};

// Start at logon.
class C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // GUI "auto_start": checked only for "1".
    virtual void Refresh();

    QCheckBox* StartBox() const { return m_start; }

private:
    QCheckBox* m_start = nullptr;
};

// Shut-down after automatic backups: hidden, read by nothing.
class C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Does nothing.
    virtual void Refresh();

    C_RJLabel* NoteLabel() const { return m_note; }
    QCheckBox* ShutdownBox() const { return m_shutdown; }

private:
    C_RJLabel* m_note = nullptr;
    QCheckBox* m_shutdown = nullptr;
};

// Form 0: general options.
class C_Panel_Content_PanConfig_ConfigPan_GeneralConfig : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // The three panes' Refresh, in member order.
    virtual void Refresh();

    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan* SelectionPan() const { return m_selection; }
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan* AutoStartPan() const { return m_autoStart; }
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan* ExtinctionPan() const { return m_extinction; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan* m_selection = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan* m_autoStart = nullptr;
    C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan* m_extinction = nullptr;
    C_RJButton* m_validate = nullptr;
};

// The version count list.
class C_Panel_Content_PanConfig_ConfigPan_VersionCountPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Core "numversions", 1 to 10; false and the list unchanged otherwise.
    virtual bool Refresh();

    C_RJLabel* CountLabel() const { return m_label; }
    QComboBox* VersionList() const { return m_versions; }

private:
    C_RJLabel* m_label = nullptr;
    QComboBox* m_versions = nullptr;
};

// Form 1: number of versions.
class C_Panel_Content_PanConfig_ConfigPan_VersionCount : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanConfig_ConfigPan_VersionCountPan* CountPan() const { return m_count; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_VersionCountPan* m_count = nullptr;
    C_RJButton* m_validate = nullptr;
};

// The weekly grid: one row per day, Monday (0) to Sunday (6).
class C_Panel_Content_PanConfig_ConfigPan_PlanificationForm : public C_RJPanel {
public:
    static constexpr int kDays = 7;

    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Core "cron_schedule", "cron_shutdown" and "cron_retry", each applied
    // only when it has seven entries; true when all three had.
    virtual bool Refresh();
    // "&cron_schedule=...&cron_shutdown=...&cron_retry=...", seven entries each.
    virtual QString GetSettings();

    // Column 0 "Horaires", 1 "Extinction", 2 "Relance".
    C_RJLabel* ColumnLabel(int column) const { return m_columns.at(std::size_t(column)); }
    QCheckBox* DayBox(int day) const { return m_dayBoxes.at(std::size_t(day)); }
    QCheckBox* ShutdownBox(int day) const { return m_shutdownBoxes.at(std::size_t(day)); }
    QCheckBox* RetryBox(int day) const { return m_retryBoxes.at(std::size_t(day)); }
    C_RJTavelTimeEdit* TimeEditor(int day) const { return m_times.at(std::size_t(day)); }

private:
    std::array<C_RJLabel*, 3> m_columns{};
    std::array<QCheckBox*, kDays> m_dayBoxes{};
    std::array<QCheckBox*, kDays> m_shutdownBoxes{};
    std::array<QCheckBox*, kDays> m_retryBoxes{};
    std::array<C_RJTavelTimeEdit*, kDays> m_times{};
};

// Form 2: planning.
class C_Panel_Content_PanConfig_ConfigPan_Planification : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanConfig_ConfigPan_PlanificationForm* PlanificationForm() const { return m_grid; }
    C_RJLabel* Legend() const { return m_legend; }
    C_RJButton* ValidateButton() const { return m_validate; }

private:
    C_Panel_Content_PanConfig_ConfigPan_PlanificationForm* m_grid = nullptr;
    C_RJLabel* m_legend = nullptr;
    C_RJButton* m_validate = nullptr;
};
