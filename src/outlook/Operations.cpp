/*
 * Carries out the four message operations, each over its own OutlookSession, which is the first
 * local and so is released last. The two list operations create their file only once the
 * connection stands, so a failed connection leaves an existing list untouched. Saving looks the
 * folder up past the IMAP filter, while restoring goes through OpenOrCreateFolderPath.
 */
#include "outlook/Operations.h"

#include "outlook/FolderCreation.h"
#include "outlook/FolderPaths.h"
#include "outlook/ImapAccounts.h"
#include "outlook/MessageList.h"

#include <sys/stat.h>

namespace outlook {

namespace {

// The registry is read at each call, so a changed account counts from the next operation on.
ImapFilter imapFilter()
{
    plat::RegistryStore registry;
    return ImapFilter(GetImapAccountNames(registry));
}

// The walks' form of a caller's folder path: "\" and the path.
std::string walkPath(const std::string& folderPath)
{
    return '\\' + WithBackslashes(folderPath);
}

bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void WriteFolderListFile(const std::string& listFile)
{
    OutlookSession session;
    ListFile file(listFile);
    int32_t counter = 1;
    WriteFolderTree(*session.Stores(), file, counter, imapFilter());
    // Close writes the lines still buffered, which can be nearly 64 KB; the destructor only closes
    // the descriptor, so without this call they would be lost.
    file.Close();
}

void WriteMessageListFile(const std::string& folderPath, const std::string& listFile)
{
    OutlookSession session;
    ListFile file(listFile);
    WriteMessageList(walkPath(folderPath), session, imapFilter(), file);
    file.Close();
}

bool SaveMessage(const std::string& folderPath, int32_t itemIndex, const std::string& destFile)
{
    OutlookSession session;
    const std::unique_ptr<plat::OutlookMailWrapper> mail = CreateMailWrapper(kRedemptionMailItem);
    const std::unique_ptr<plat::OutlookFolder> folder = FindFolderByPath(walkPath(folderPath), *session.Stores(),
                                                                         imapFilter());
    if (!folder)
        return false;
    Check(mail->SetItem(ItemAt(*ItemsOf(*folder), itemIndex)));
    // The class can be asked only after SetItem. An item of another class gives false, while an
    // item that cannot be fetched has already thrown.
    if (ClassOf(*mail) != plat::kOutlookMailClass)
        return false;
    Check(mail->SaveAs(destFile, plat::kOutlookMessageFormat));
    return true;
}

bool RestoreMessage(const std::string& messageFile, const std::string& folderPath)
{
    OutlookSession session;
    // Tested before the folder is opened, so that a missing message file creates no folders.
    if (!isFile(messageFile))
        return false;
    const std::unique_ptr<plat::OutlookFolder> folder = OpenOrCreateFolderPath(folderPath, session);
    if (!folder)
        return false;
    const std::unique_ptr<plat::OutlookMailWrapper> mail = CreateMailWrapper(kRedemptionMailItem);
    // SetItem binds the new item, and the three calls after it work on that item. The first one
    // that fails throws, and the later ones do not run.
    Check(mail->SetItem(AddItem(*ItemsOf(*folder), plat::kOutlookMailItem)));
    Check(mail->Import(messageFile, plat::kOutlookMessageFormat));
    Check(mail->Save());
    Check(mail->Move(*folder));
    return true;
}

} // namespace outlook
