#pragma once

#include "gui/kit/Panel.h"

class C_RJLabel;

// The header band: the logo and the close label. Refresh shows the stored
// settings; the derived header decides which.
class C_Panel_Header : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    virtual void Refresh() = 0;

    C_RJLabel* LogoLabel() const { return m_logoLabel; }
    C_RJLabel* CloseLabel() const { return m_closeLabel; }

protected:
    C_RJLabel* m_logoLabel = nullptr;
    C_RJLabel* m_closeLabel = nullptr;
};

// The program's header: logo picture, account number, last and next backup
// with their icons, the help label and the close picture. Init answers
// whether the logo picture loaded.
class C_Panel_Header_QUELTA : public C_Panel_Header {
public:
    bool Init() override;
    bool Shut() override;
    // The backup times and the account number of the core's settings, as
    // plain text: they come from the service.
    void Refresh() override;

    C_RJLabel* HelpLabel() const { return m_helpLabel; }
    C_RJLabel* AccountLabel() const { return m_accountLabel; }
    C_RJLabel* LastBackupLabel() const { return m_lastBackupLabel; }
    C_RJLabel* NextBackupLabel() const { return m_nextBackupLabel; }
    C_RJLabel* LastBackupIcon() const { return m_lastBackupIcon; }
    C_RJLabel* NextBackupIcon() const { return m_nextBackupIcon; }

private:
    C_RJLabel* m_helpLabel = nullptr;
    C_RJLabel* m_accountLabel = nullptr;
    C_RJLabel* m_lastBackupLabel = nullptr;
    C_RJLabel* m_nextBackupLabel = nullptr;
    C_RJLabel* m_lastBackupIcon = nullptr;
    C_RJLabel* m_nextBackupIcon = nullptr;
};
