#pragma once

#include <QString>

#include <cstddef>

class C_RJConfigFile;

// One default of the core settings. The table's order is the order of the keys
// in "config.cfg". A reply of the service may change only settable keys.
struct S_RJCoreDefault {
    const char* key;
    const char* value;           // null: filled at start (pass phrase, temporary folder)
    bool serviceSettable;
};

extern const S_RJCoreDefault kCoreDefaults[];
extern const std::size_t kCoreDefaultCount;

// True for a key of the defaults table that the service may set.
bool IsServiceSettableKey(const QString& key);

// Builds the core settings at start: names the files in the program folder,
// takes the user's folders from "bdat.lhc", writes "uninstall.cfg" once, sets
// the defaults, carries the previous version's settings over from the registry
// when "config.cfg" does not exist yet, loads and saves the file, applies the
// temporary folder, creates the working folders, sets the frame tag, registers
// `core` with the application centre and sets up the network from it with the
// user's certificates. Needs the registered application centre.
void LoadCoreConfig(C_RJConfigFile& core, C_RJConfigFile& userFolders);
