#pragma once

#include "core/NetAction.h"

#include <QString>

// CMD_GET_HOME_PAGE: downloads the home page and the pictures it refers to into the
// data folder's "news/" and gives the GUI the page's path (CMD_HOME_PAGE).
class C_RJActionGetHP : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionGetHP; }

protected:
    int Action() override;
};

// CMD_PING: the GUI's liveness check.
class C_RJActionPing : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionPing; }

protected:
    int Action() override;
};

// CMD_SEND_LOG: uploads the problem report with the program's log.
class C_RJActionSendLog : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionSendLog; }

protected:
    int Action() override;
};

// CMD_TRANSLATE: takes the display labels in the GUI's language; each text
// field present replaces its label.
class C_RJActionUpdateTrad : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionUpdateTrad; }

protected:
    int Action() override;
};

// Where a reference of the home page is stored: inside `newsFolder` (ending
// with '/'), or "" for a reference that is absolute, climbs, holds '\' or a
// scheme, or would land outside it.
QString NewsTarget(const QString& newsFolder, const QString& reference);
