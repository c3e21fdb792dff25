#pragma once

#include "gui/kit/Panel.h"

class C_RJLabel;
class QProgressBar;

// The storage pane: the space left on the service with its gauge, and the
// last operation (written by the look).
class C_Panel_Content_PanHome_FreeSpacePan : public C_RJPanel {
public:
    virtual bool Refresh() = 0;
};

class C_Panel_Content_PanHome_FreeSpacePan_QUELTA : public C_Panel_Content_PanHome_FreeSpacePan {
public:
    bool Init() override;
    bool Shut() override;
    // The captions again; the space value waits for the next Refresh.
    void Translate() override;
    // From the core's "usedsize" and "maxsize": false, and nothing changed,
    // when either is not an integer. A maximum of 0 or less is unlimited
    // space; otherwise the space left (never below 0) and the gauge (never
    // above 100), shown.
    bool Refresh() override;

    C_RJLabel* SpaceCaption() const { return m_spaceCaption; }
    C_RJLabel* SpaceValue() const { return m_spaceValue; }
    C_RJLabel* OperationCaption() const { return m_operationCaption; }
    C_RJLabel* OperationValue() const { return m_operationValue; }
    C_RJLabel* SpaceIcon() const { return m_spaceIcon; }
    C_RJLabel* OperationIcon() const { return m_operationIcon; }
    QProgressBar* Gauge() const { return m_gauge; }

private:
    C_RJLabel* m_spaceCaption = nullptr;
    C_RJLabel* m_spaceValue = nullptr;
    C_RJLabel* m_operationCaption = nullptr;
    C_RJLabel* m_operationValue = nullptr;
    C_RJLabel* m_spaceIcon = nullptr;
    C_RJLabel* m_operationIcon = nullptr;
    QProgressBar* m_gauge = nullptr;
};
