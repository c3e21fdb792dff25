/*
 * Tells whether the contacts still match a stored, enciphered index, and renews that index.
 * CompareContacts deciphers it into sorted, case-folded lines and looks up each current contact
 * there; on a difference it calls WriteContactsIndex, which reads the folder again in a session of
 * its own. Both sides build their lines with ContactLine, so they share one layout.
 */
#include "outlook/ContactsIndex.h"

#include "outlook/CodeFile3DES.h"
#include "outlook/ContactLine.h"
#include "outlook/IndexOptions.h"
#include "outlook/ModelCalls.h"
#include "outlook/WorkFiles.h"
#include "platform/TextLines.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace outlook {

namespace {

// Index lines and contact lines must both pass through here, or the binary search would compare
// unlike forms.
QString folded(const std::string& line)
{
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toCaseFolded();
}

// The index's lines, sorted; none when it cannot be read or deciphered.
std::optional<std::vector<QString>> readIndex(const ContactsIndexFiles& files)
{
    // Set up before deciphering, so that the plain copy is removed on each way out, a failed
    // decipher included.
    const RemovedAtEnd plain(files.plain);
    const std::string& password = ContactsIndexPassword();
    if (!CodeFile3DES(false, password, password, files.index, files.plain, false))
        return std::nullopt;
    const std::optional<std::string> text = ReadWholeFile(files.plain);
    if (!text)
        return std::nullopt;
    std::vector<QString> lines;
    for (const std::string& line : plat::SplitLines(*text))
        lines.push_back(folded(line));
    // The binary search in differs relies on this order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool differs(const std::vector<QString>& index)
{
    OutlookSession session;
    const std::unique_ptr<plat::OutlookFolder> folder = session.DefaultContactsFolder();
    const std::unique_ptr<plat::OutlookContactWrapper> contact = CreateContactWrapper();
    const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*folder);
    const int32_t count = CountOf(*items);
    for (int32_t i = 1; i <= count; ++i) {
        // A contact that cannot be read ends the compare with ModelFailure, and the index is then
        // not rewritten.
        Check(contact->SetItem(ItemAt(*items, i)));
        // The folder's items are counted anew for each contact, so one added or removed while the
        // loop runs can still be noticed.
        if (static_cast<size_t>(CountOf(*ItemsOf(*folder))) != index.size())
            return true;
        std::string line = ContactLine(ReadContactFields(*contact));
        // Cuts off the CR LF that ContactLine appends, leaving the text alone to be compared.
        line.resize(line.size() - 2);
        if (!std::binary_search(index.begin(), index.end(), folded(line)))
            return true;
    }
    return false;
}

} // namespace

// The index and plain paths are built from the folder member, which must therefore stay declared
// before them.
ContactsIndexFiles::ContactsIndexFiles(const std::string& dataRoot)
    : folder(dataRoot + "data/"), index(folder + "OlContact.toc"), plain(folder + "OlContacts.tmp")
{
}

bool CompareContacts(const ContactsIndexFiles& files)
{
    if (!MakeFolders(files.folder))
        throw std::runtime_error("the index folder cannot be made");
    const std::optional<std::vector<QString>> index = readIndex(files);
    // A missing index settles the answer at once: differs is not called, and the empty optional is
    // not dereferenced.
    const bool changed = !index || differs(*index);
    if (changed)
        WriteContactsIndex(files);
    return changed;
}

void WriteContactsIndex(const ContactsIndexFiles& files)
{
    OutlookSession session;
    const std::unique_ptr<plat::OutlookFolder> folder = session.DefaultContactsFolder();
    const std::unique_ptr<plat::OutlookContactWrapper> contact = CreateContactWrapper();
    const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*folder);
    const int32_t count = CountOf(*items);
    if (count == 0)
        return;
    std::string text;
    for (int32_t i = 1; i <= count; ++i) {
        try {
            Check(contact->SetItem(ItemAt(*items, i)));
            text += ContactLine(ReadContactFields(*contact));
        } catch (const ModelFailure&) {
            // An item that cannot be read is left out of the index.
        }
    }
    // Stands before the write, so the plain text is also removed when a step below throws.
    const RemovedAtEnd plain(files.plain);
    if (!MakeFolders(files.folder) || !WritePrivateFile(files.plain, text))
        throw std::runtime_error("the plain index cannot be written");
    // A new file, whatever the modes of the one it replaces.
    ::unlink(files.index.c_str());
    const std::string& password = ContactsIndexPassword();
    // Without its index the contacts would count as changed, and be stored
    // again, at every backup: the compare fails instead.
    if (!CodeFile3DES(true, password, password, files.plain, files.index, true)) {
        ::unlink(files.index.c_str());
        throw std::runtime_error("the index cannot be written");
    }
}

} // namespace outlook
