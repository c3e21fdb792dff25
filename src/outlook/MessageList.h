#pragma once

#include "outlook/FolderTree.h"
#include "outlook/ListFile.h"
#include "outlook/ModelCalls.h"

#include <string>

namespace outlook {

// "dd/MM/yyyy HH:mm:ss", the time written even at midnight: the lists'
// readers take a date without its time for no date.
std::string FormatSentOn(const plat::OutlookDateTime& when);

// The list line of a mail item: position|sent|subject|sender|attachments|size,
// the subject's '|', '/' and '\' as blanks, "[no subject]" and "[unknown]" for
// an empty subject and sender, attachments "1" or "0".
std::string MessageLine(int32_t position, plat::OutlookMailWrapper& mail);

// The lines of the mail items of the folder the path names (with its leading
// '\'); none when no folder is found. Every item counts in the positions; an
// item that fails is left out, and a failure of the folder ends its lines.
void WriteMessageList(const std::string& path, OutlookSession& session, const ImapFilter& imap, ListFile& file);

} // namespace outlook
