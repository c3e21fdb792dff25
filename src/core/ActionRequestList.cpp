/*
 * Runs one request, download and sort sequence for both pages, which differ only in the words and
 * the temporary-folder flag their constructors pass. The service must accept the request before
 * the listing is fetched, and true is answered only after the sort, since it announces a listing
 * ready to read.
 */
#include "core/ActionRequestList.h"

#include "app/TmpFolder.h"
#include "base/Command.h"
#include "base/IAppCenter.h"
#include "base/Utils.h"
#include "data/RJBackVaultFile.h"
#include "net/FormValue.h"
#include "platform/AtomicFile.h"

namespace {

constexpr quint32 kStepListing = 11;

} // namespace

C_RJActionRequestRestore::C_RJActionRequestRestore()
    : C_RJActionRequestList({CMD_REQUEST_RESTORE, "RESTORE_GETLIST", "RESTORE_REQUEST_GO", "restore_pass", true})
{
}

C_RJActionRequestDelete::C_RJActionRequestDelete()
    : C_RJActionRequestList({CMD_REQUEST_DELETE, "DELETE_GETLIST", "DELETE_REQUEST_GO", "delete_pass", false})
{
}

int C_RJActionRequestList::Action()
{
    const I_RJCommand* start = GetStartCommand();
    const quint32 fields = start ? start->GetCount() : 0;
    // Stays 0, and so ends in the false answer below, when the command has two or more fields or
    // its single field cannot be read as a string.
    int result = 0;
    if (fields == 0) {
        result = m_net.go(QLatin1String(m_words.listWord), QString());
    } else if (fields == 1) {
        QString password;
        if (start->GetQString(0, password))
            result = m_net.go(QLatin1String(m_words.passWord) + QLatin1Char('&') + QLatin1String(m_words.passKey) +
                                  QLatin1Char('=') + FormValue(password),
                              QString());
    }
    if (result != 1) {
        SendAnswerBool(m_words.answer, false);
        return 0;
    }
    I_RJAppCenter& center = *GetAppCenter();
    // Done only once the service has accepted: a refused request leaves the temporary folder as it
    // was.
    if (m_words.cleanTmp) {
        CleanTmpFolder(center.GetTmpPath());
        plat::MakePrivateFolder(center.GetTmpPath());
    }
    if (IsCancelled())
        return 0;
    SendAnswerUInt32(CMD_STEP, kStepListing);
    const QString listing = center.GetUserDataPath() + QStringLiteral("listvault");
    if (!m_net.GetListVault(listing)) {
        SendAnswerBool(m_words.answer, false);
        return 0;
    }
    if (IsCancelled())
        return 0;
    RJBackVaultFile(listing).Sort(false);
    if (IsCancelled())
        return 0;
    SendAnswerBool(m_words.answer, true);
    // 0 on every path: the outcome travels in the answer, not in the return value.
    return 0;
}
