#pragma once

// The work of the message exports, run inside the export frame, which turns
// whatever they throw into the export's failure value.

#include <cstdint>
#include <string>

namespace outlook {

// Export 1: the folder list.
void WriteFolderListFile(const std::string& listFile);
// Export 2: the message list of one folder ('/' or '\' between its names);
// empty when the folder is not found.
void WriteMessageListFile(const std::string& folderPath, const std::string& listFile);
// Export 3: true when the item at that position is a mail item and was saved.
bool SaveMessage(const std::string& folderPath, int32_t itemIndex, const std::string& destFile);
// Export 4: true when the message file was imported into the folder.
bool RestoreMessage(const std::string& messageFile, const std::string& folderPath);

} // namespace outlook
