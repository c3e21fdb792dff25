#pragma once

#include "core/Action.h"
#include "net/BackNet.h"

// Asks the service for its listing of stored items (with the page's password
// when one is given), then indexes and sorts it, without regard to case, as
// "listvault" in the per-user data folder. Answers its command id with true
// when the listing is ready, false on a failure; a cancel ends it silently.
class C_RJActionRequestList : public C_RJAction {
protected:
    struct S_Words {
        quint32 answer;          // the command id answered
        const char* listWord;    // the request without a password
        const char* passWord;    // the request with one, followed by "&<passKey>=<password>"
        const char* passKey;
        bool cleanTmp;           // empty the temporary folder first
    };
    explicit C_RJActionRequestList(const S_Words& words) : m_words(words) {}
    int Action() override;

private:
    const S_Words m_words;
    C_RJBackNet m_net;
};

// CMD_REQUEST_RESTORE: the listing for the restore page.
class C_RJActionRequestRestore : public C_RJActionRequestList {
public:
    C_RJActionRequestRestore();
    I_RJAction* Clone() override { return new C_RJActionRequestRestore; }
};

// CMD_REQUEST_DELETE: the listing for the deletion page.
class C_RJActionRequestDelete : public C_RJActionRequestList {
public:
    C_RJActionRequestDelete();
    I_RJAction* Clone() override { return new C_RJActionRequestDelete; }
};
