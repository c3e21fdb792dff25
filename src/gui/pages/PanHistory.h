#pragma once

#include "gui/kit/Panel.h"

class C_RJLabel;
class C_RJLogTree;
class C_RJLogsTree;

// The list of past operations.
class C_Panel_Content_PanHistory_WestPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override {}

    C_RJLogsTree* OperationsList() const { return m_list; }

private:
    C_RJLogsTree* m_list = nullptr;
};

// The entries of the chosen operation.
class C_Panel_Content_PanHistory_CenterPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override {}

    C_RJLogTree* EntriesList() const { return m_entries; }

private:
    C_RJLogTree* m_entries = nullptr;
};

// The summary table of the chosen operation, rich text.
class C_Panel_Content_PanHistory_OperationDescPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    // The title only: the summary keeps its text until an operation is chosen.
    void Translate() override;

    C_RJLabel* SummaryLabel() const { return m_summary; }

private:
    C_RJLabel* m_summary = nullptr;
};

// The history page of the content band: the operations on the left, the
// chosen one's summary above its entries on the right.
class C_Panel_Content_PanHistory : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanHistory_WestPan* WestPan() const { return m_westPan; }
    C_Panel_Content_PanHistory_CenterPan* CenterPan() const { return m_centerPan; }
    C_Panel_Content_PanHistory_OperationDescPan* OperationDescPan() const { return m_descPan; }

private:
    C_Panel_Content_PanHistory_WestPan* m_westPan = nullptr;
    C_Panel_Content_PanHistory_CenterPan* m_centerPan = nullptr;
    C_Panel_Content_PanHistory_OperationDescPan* m_descPan = nullptr;
};

// The history page of the running GUI module; null before the look built it.
C_Panel_Content_PanHistory* GetHistoryPage();
