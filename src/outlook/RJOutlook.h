#pragma once

// The exports of libRJOutlook.so. Strings are NUL-terminated UTF-8 owned by
// the caller; folder paths separate their names with '/' or '\', file names
// are POSIX paths. Every result is an int32_t, Booleans 1 or 0. Calls take one
// lock, so they never overlap; they write no log and let no exception out.
// The component-object runtime (plat::OutlookCoInitialize) is left as found
// by the two lists and one step higher by the other exports, for the caller
// to lower.
//
// Each symbol name begins with an underscore; the assembler labels set it, so
// the C++ names stay clear of reserved identifiers.

#include <cstdint>

#define RJOUTLOOK_EXPORT __attribute__((visibility("default")))

extern "C" {

// Writes the mail folders, depth first, as "number|name|parent number" lines.
// 1, else 0 (the file may then hold part of the list).
RJOUTLOOK_EXPORT int32_t GetOutlookFolderList(const char* listFile) __asm__("_GetOutlookFolderList");
// Writes the folder's mail items as "position|sent|subject|sender|attachments|size"
// lines; a folder that is not found gives an empty file. 1, else 0.
RJOUTLOOK_EXPORT int32_t GetOutlookMessageList(const char* folderPath,
                                               const char* listFile) __asm__("_GetOutlookMessageList");
// Saves the mail item at that 1-based position of the folder as a message
// file. 1 when it was a mail item and was saved.
RJOUTLOOK_EXPORT int32_t SaveOutlookMessage(const char* folderPath, int32_t itemIndex,
                                            const char* destFile) __asm__("_SaveOutlookMessage");
// Imports a message file into the folder of the first store, creating the
// folders of the path that are missing. 1 when it was imported.
RJOUTLOOK_EXPORT int32_t RestoreOutlookMessage(const char* messageFile,
                                               const char* folderPath) __asm__("_RestoreOutlookMessage");
// The contacts: saved into and restored from an archive, and compared with
// the index of the last save. The two roots are absolute folders.
// The save answers the number of contacts in the folder (0: an empty folder,
// nothing written), -1 when they could not be saved.
RJOUTLOOK_EXPORT int32_t SaveOutlookContacts(const char* tarFile, const char* tempRoot,
                                             const char* dataRoot) __asm__("_SaveOutlookContacts");
// Creates the archive's contacts that Outlook does not hold yet and answers
// how many; -1 when the archive cannot be read, Outlook cannot be reached or a
// contact could not be written. The full names of the contacts not written
// are then listed, one a line, in kRestoreContactsFailures below tempRoot.
RJOUTLOOK_EXPORT int32_t RestoreOutlookContacts(const char* tarFile, const char* tempRoot,
                                                const char* dataRoot) __asm__("_RestoreOutlookContacts");
// 1 when the contacts differ from the index in "<dataRoot>data/" or there was
// none; the index is then written anew. 0 when they are unchanged, -1 when
// Outlook or its contacts folder cannot be reached.
RJOUTLOOK_EXPORT int32_t CompareOutlookContacts(const char* dataRoot) __asm__("_CompareOutlookContacts");
// Sets a library setting for the rest of the process: 1 when the key is known
// ("contacts_index_password"), else 0. It leaves the runtime alone.
RJOUTLOOK_EXPORT int32_t SetOutlookOption(const char* key, const char* value) __asm__("_SetOutlookOption");
}

// Types and names of the exports, for binding them at run time.
using GetOutlookFolderListFn = int32_t (*)(const char*);
using GetOutlookMessageListFn = int32_t (*)(const char*, const char*);
using SaveOutlookMessageFn = int32_t (*)(const char*, int32_t, const char*);
using RestoreOutlookMessageFn = int32_t (*)(const char*, const char*);
using SaveOutlookContactsFn = int32_t (*)(const char*, const char*, const char*);
using RestoreOutlookContactsFn = int32_t (*)(const char*, const char*, const char*);
using CompareOutlookContactsFn = int32_t (*)(const char*);
using SetOutlookOptionFn = int32_t (*)(const char*, const char*);

constexpr char kGetOutlookFolderListSymbol[] = "_GetOutlookFolderList";
constexpr char kGetOutlookMessageListSymbol[] = "_GetOutlookMessageList";
constexpr char kSaveOutlookMessageSymbol[] = "_SaveOutlookMessage";
constexpr char kRestoreOutlookMessageSymbol[] = "_RestoreOutlookMessage";
constexpr char kSaveOutlookContactsSymbol[] = "_SaveOutlookContacts";
constexpr char kRestoreOutlookContactsSymbol[] = "_RestoreOutlookContacts";
constexpr char kCompareOutlookContactsSymbol[] = "_CompareOutlookContacts";
constexpr char kSetOutlookOptionSymbol[] = "_SetOutlookOption";

// The list of the contacts a restore could not write, below its tempRoot
// (UTF-8, CR LF line ends).
constexpr char kRestoreContactsFailures[] = "BackupTmp/OlContacts.failed";
