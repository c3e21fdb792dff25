#pragma once

class C_RJConfigFile;

// The first start of this version for a user (no GUI store yet) takes over
// what the previous version left: its data folder's files move into the data
// folder, its display options and its password (stored hashed) join the GUI
// store, its logon entries go and, when it started at logon, this program
// does so instead. The store is then saved.
void MigratePreviousVersion(C_RJConfigFile& guiStore);
