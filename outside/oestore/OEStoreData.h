#pragma once

// The files of the store stand-in under <platform root>/oestore/:
//   folders.txt       "id TAB parent TAB name", one folder a line in
//                     enumeration order (the root, 0, has no line);
//   f<id>/index.txt   "id TAB state TAB flags TAB file time TAB size TAB
//                     sender TAB subject", one message a line;
//   f<id>/<id>.eml    the message file;
//   faults.txt        the names of the calls that fail, one a line.

#include "platform/OEStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oestore {

struct FolderLine {
    int32_t id = 0;
    int32_t parent = 0;
    std::string name;
};

std::string StoreFolder();
std::string FolderDir(int32_t folder);
std::string MessageFile(int32_t folder, int32_t message);

// True when faults.txt holds the line `name`.
bool Fault(const std::string& name);
// N of a line "<prefix>@N"; 0 without one.
long FaultIndex(const std::string& prefix);

std::vector<FolderLine> ReadFolders();
bool FolderExists(int32_t id);
std::vector<plat::OEMessageProps> ReadIndex(int32_t folder);

// A new folder below `parent`: its id, the highest + 1 (never 0 or 1); -1
// when the parent is missing, the name empty or the files cannot be written.
int32_t AddFolder(int32_t parent, const std::string& name);
// Copies `file` into the folder as a new message with these properties (its
// id the highest + 1, never 0 or 1); -1 on failure.
int32_t AddMessage(int32_t folder, plat::OEMessageProps props, const std::string& file);

} // namespace oestore
