#include "outlook/RJOutlook.h"

#include "outlook/ExportFrame.h"
#include "outlook/Operations.h"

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
    return RunExport({tarFile, tempRoot, dataRoot}, Runtime::KeptForCaller, [](int32_t&) {});
}

int32_t RestoreOutlookContacts(const char* tarFile, const char* tempRoot, const char* dataRoot)
{
    return RunExport({tarFile, tempRoot, dataRoot}, Runtime::KeptForCaller, [](int32_t&) {});
}

int32_t CompareOutlookContacts(const char* dataRoot)
{
    return RunExport({dataRoot}, Runtime::KeptForCaller, [](int32_t&) {});
}
}
