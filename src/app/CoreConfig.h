#pragma once

class C_RJConfigFile;

// Builds the core settings at start: names the files in the program folder,
// takes the user's folders from "bdat.lhc", writes "uninstall.cfg" once, sets
// the defaults, carries the previous version's settings over from the registry
// when "config.cfg" does not exist yet, loads and saves the file, applies the
// temporary folder, creates the working folders, sets the frame tag, registers
// `core` with the application centre and sets up the network from it with the
// user's certificates. Needs the registered application centre.
void LoadCoreConfig(C_RJConfigFile& core, C_RJConfigFile& userFolders);
