/*
 * Finds one folder by its path and writes a line for each mail item in it. ModelFailure is caught
 * at two levels: around one item, so that the loop goes on, and around the folder, which ends the
 * list. A ListFileError is caught at neither and reaches the caller.
 */
#include "outlook/MessageList.h"

#include <algorithm>
#include <cstdio>

namespace outlook {

namespace {

// A '|' left in the subject would add a field to the line: "a|b/c" becomes "a b c".
std::string listedSubject(std::string subject)
{
    if (subject.empty())
        return "[no subject]";
    std::replace_if(
        subject.begin(), subject.end(), [](char c) { return c == '|' || c == '/' || c == '\\'; }, ' ');
    return subject;
}

} // namespace

std::string FormatSentOn(const plat::OutlookDateTime& when)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", int(when.day), int(when.month),
                  int(when.year), int(when.hour), int(when.minute), int(when.second));
    return text;
}

std::string MessageLine(int32_t position, plat::OutlookMailWrapper& mail)
{
    plat::OutlookDateTime sent;
    std::string subject, sender;
    int32_t attachments = 0, size = 0;
    // The five reads come before any text is joined, so an item that fails at one of them leaves
    // no partial line.
    Check(mail.SentOn(sent));
    Check(mail.Subject(subject));
    Check(mail.SenderEmailAddress(sender));
    Check(mail.AttachmentsCount(attachments));
    Check(mail.Size(size));
    return std::to_string(position) + '|' + FormatSentOn(sent) + '|' + listedSubject(std::move(subject)) + '|'
           + (sender.empty() ? "[unknown]" : sender) + '|' + (attachments > 0 ? '1' : '0') + '|'
           + std::to_string(size);
}

void WriteMessageList(const std::string& path, OutlookSession& session, const ImapFilter& imap, ListFile& file)
{
    // Made outside the try block, so that a wrapper that cannot be created at all throws to the
    // caller instead of passing for an empty folder.
    std::unique_ptr<plat::OutlookMailWrapper> mail = CreateMailWrapper(kExtractMailItem);
    try {
        const std::unique_ptr<plat::OutlookFolder> folder = FindFolderByPath(path, *session.Stores(), imap);
        if (!folder)
            return;
        const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*folder);
        const int32_t count = CountOf(*items);
        for (int32_t position = 1; position <= count; ++position) {
            try {
                // The old wrapper is released before the next is made, so nothing of the last item
                // carries over.
                mail.reset();
                mail = CreateMailWrapper(kExtractMailItem);
                Check(mail->SetItem(ItemAt(*items, position)));
                // Of a mail item, a contact and a mail item, the lines carry positions 1 and 3,
                // which SaveMessage takes as they are.
                if (ClassOf(*mail) == plat::kOutlookMailClass)
                    file.WriteLine(MessageLine(position, *mail));
            } catch (const ModelFailure&) {
                // This item is left out; the positions go on.
            }
        }
    } catch (const ModelFailure&) {
        // The folder failed: the lines written so far stay.
    }
}

} // namespace outlook
