/*
 * Offers the library's operations as C functions. Except for SetOutlookOption, each passes
 * RunExport its pointer arguments, what becomes of the runtime, and a lambda that sets the answer
 * only after its work has returned, so a throw leaves the answer as it was. The contact exports
 * also pass -1, because 0 is a proper result there: no contacts, or no change.
 */
#include "outlook/RJOutlook.h"

#include "outlook/ContactsArchive.h"
#include "outlook/ContactsIndex.h"
#include "outlook/ExportFrame.h"
#include "outlook/IndexOptions.h"
#include "outlook/Operations.h"
#include "outlook/WorkFiles.h"

using outlook::RunExport;
using outlook::Runtime;

extern "C" {

int32_t GetOutlookFolderList(const char* listFile)
{
    return RunExport({listFile}, Runtime::Released, [&](int32_t& answer) {
        outlook::WriteFolderListFile(listFile);
        answer = 1;
    });
}

int32_t GetOutlookMessageList(const char* folderPath, const char* listFile)
{
    return RunExport({folderPath, listFile}, Runtime::Released, [&](int32_t& answer) {
        outlook::WriteMessageListFile(folderPath, listFile);
        // A folder that is not found also ends here: WriteMessageList returns without a line, and
        // the answer is 1.
        answer = 1;
    });
}

int32_t SaveOutlookMessage(const char* folderPath, int32_t itemIndex, const char* destFile)
{
    return RunExport({folderPath, destFile}, Runtime::KeptForCaller, [&](int32_t& answer) {
        answer = outlook::SaveMessage(folderPath, itemIndex, destFile) ? 1 : 0;
    });
}

int32_t RestoreOutlookMessage(const char* messageFile, const char* folderPath)
{
    return RunExport({messageFile, folderPath}, Runtime::KeptForCaller,
                     [&](int32_t& answer) { answer = outlook::RestoreMessage(messageFile, folderPath) ? 1 : 0; });
}

int32_t SaveOutlookContacts(const char* tarFile, const char* tempRoot, const char* dataRoot)
{
    return RunExport(
        {tarFile, tempRoot, dataRoot}, Runtime::KeptForCaller,
        [&](int32_t& answer) {
            const std::optional<std::string> temp = outlook::RootFolder(tempRoot);
            const std::optional<std::string> data = outlook::RootFolder(dataRoot);
            // An empty archive name is refused here, as are roots that RootFolder does not accept;
            // the answer is then left unset.
            if (temp && data && *tarFile)
                answer = outlook::SaveContacts(tarFile, *temp, outlook::ContactsIndexFiles(*data));
        },
        -1);
}

int32_t RestoreOutlookContacts(const char* tarFile, const char* tempRoot, const char* dataRoot)
{
    return RunExport(
        {tarFile, tempRoot, dataRoot}, Runtime::KeptForCaller,
        [&](int32_t& answer) {
            const std::optional<std::string> temp = outlook::RootFolder(tempRoot);
            // dataRoot has to be a valid root too, though it is not passed on to the restore.
            if (!temp || !outlook::RootFolder(dataRoot))
                return;
            const outlook::ContactsRestore restore = outlook::RestoreContacts(tarFile, *temp);
            // One failed contact is enough to withhold the count: with 5 created and 1 failed, the
            // name is listed and 5 is not answered. The list's path is joined without a separator,
            // so the root must end in one.
            if (restore.failed.empty())
                answer = restore.created;
            else
                outlook::ListFailedContacts(*temp + kRestoreContactsFailures, restore.failed);
        },
        -1);
}

int32_t CompareOutlookContacts(const char* dataRoot)
{
    return RunExport(
        {dataRoot}, Runtime::KeptForCaller,
        [&](int32_t& answer) {
            if (const std::optional<std::string> root = outlook::RootFolder(dataRoot))
                answer = outlook::CompareContacts(outlook::ContactsIndexFiles(*root)) ? 1 : 0;
        },
        -1);
}

// This runs outside RunExport, so it takes the export lock and stops exceptions itself; the lock
// keeps the password from changing while another export reads it. ValidArguments must stay on the
// left of the &&, since SetOption's parameters build strings from both pointers.
int32_t SetOutlookOption(const char* key, const char* value)
{
    try {
        const std::lock_guard<std::mutex> lock(outlook::ExportLock());
        return outlook::ValidArguments({key, value}) && outlook::SetOption(key, value) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
}
