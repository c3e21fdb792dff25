#include "outlook/ContactsArchive.h"

#include "outlook/ContactLine.h"
#include "outlook/ModelCalls.h"
#include "outlook/WorkFiles.h"
#include "platform/TextLines.h"
#include "tarlib/TarArchive.h"
#include "tarlib/TarWriter.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include <cstdio>
#include <unistd.h>

namespace outlook {

namespace {

std::string workFolder(const std::string& tempRoot)
{
    return tempRoot + "BackupTmp/OlContacts/";
}

void freshFolder(const std::string& folder)
{
    DeleteTree(folder);
    if (!MakeFolders(folder))
        throw std::runtime_error("the work folder cannot be made");
}

// The positions 1..count as entry names, in the byte order the archive lists them.
std::vector<std::string> namesInByteOrder(int32_t count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int32_t n = 1; n <= count; ++n)
        names.push_back(std::to_string(n));
    std::sort(names.begin(), names.end());
    return names;
}

void appendFile(TTarWriter& writer, const std::string& path, const std::string& entryName)
{
    TTarFile source = TTarFile::OpenSource(path);
    writer.AppendStream(source, entryName, 0);
}

// Adds a file per contact, named by its position, then the toc, each with
// time 0. Each contact is saved to the one work file, added at once and the
// file removed, so the work folder never holds more than that file: thousands
// of files in one folder, each created and later removed there, cost more
// than the contacts themselves.
void packContacts(plat::OutlookItems& items, const std::string& work, TTarWriter& writer)
{
    const std::unique_ptr<plat::OutlookContactWrapper> contact = CreateContactWrapper();
    const std::string saved = work + "contact";
    const int32_t count = CountOf(items);
    std::vector<std::string> tocLines(static_cast<size_t>(count));
    for (const std::string& number : namesInByteOrder(count)) {
        const int32_t n = std::stoi(number);
        try {
            Check(contact->SetItem(ItemAt(items, n)));
            Check(contact->SaveAs(saved));
            tocLines[static_cast<size_t>(n - 1)] = ContactLine(ReadContactFields(*contact), number);
        } catch (const ModelFailure&) {
            // An item that cannot be saved is left out; the others keep their numbers.
            continue;
        }
        appendFile(writer, saved, number);
        // Removed rather than overwritten: truncating a file that holds data
        // makes the file system write it out when it is closed.
        ::unlink(saved.c_str());
    }
    std::string toc;
    for (const std::string& line : tocLines)
        toc += line;
    if (!WritePrivateFile(work + "contacts.toc", toc))
        throw std::runtime_error("the toc cannot be written");
    appendFile(writer, work + "contacts.toc", "contacts.toc");
}

} // namespace

int32_t SaveContacts(const std::string& tarFile, const std::string& tempRoot, const ContactsIndexFiles& index)
{
    const std::string work = workFolder(tempRoot);
    const RemovedAtEnd workGone(work);
    const std::string partial = tarFile + ".part";
    try {
        OutlookSession session;
        const std::unique_ptr<plat::OutlookFolder> folder = session.DefaultContactsFolder();
        if (CountOf(*ItemsOf(*folder)) == 0)
            return 0;
        freshFolder(work);
        const std::filesystem::path tarFolder = std::filesystem::path(tarFile).parent_path();
        if (!tarFolder.empty() && !MakeFolders(tarFolder.string()))
            throw std::runtime_error("the archive's folder cannot be made");
        TTarWriter writer(partial);
        packContacts(*ItemsOf(*folder), work, writer);
        writer.Close();
        if (std::rename(partial.c_str(), tarFile.c_str()) != 0)
            throw std::runtime_error("the archive cannot be put in place");
        return CountOf(*ItemsOf(*folder));
    } catch (...) {
        ::unlink(partial.c_str());
        ::unlink(index.index.c_str());
        throw;
    }
}

void UnpackContactsArchive(const std::string& tarFile, const std::string& work)
{
    TTarArchive archive(tarFile);
    archive.Rewind();
    TTarDirRec entry;
    while (archive.NextEntry(entry))
        if (entry.Kind == tkRegular && IsContactsEntryName(entry.Name))
            archive.ExtractToFile(work + entry.Name);
}

namespace {

// The contacts the folder holds, each standing for one contact of an archive
// at most. They are sorted by their six fields, which are cheap to read; only
// where those agree is a contact's whole file compared, as the component
// saves it, so that namesakes that differ elsewhere are told apart.
class HeldContacts {
public:
    HeldContacts(plat::OutlookItems& items, const std::string& work)
        : m_items(items), m_saved(work + "held"), m_held(CreateContactWrapper())
    {
        const int32_t count = CountOf(items);
        for (int32_t n = 1; n <= count; ++n) {
            try {
                Check(m_held->SetItem(ItemAt(items, n)));
                m_byFields[ReadContactFields(*m_held)].push_back(n);
            } catch (const ModelFailure&) {
                // A contact that cannot be read stands for none.
            }
        }
    }

    // Whether a held contact not taken yet holds what `contact` holds; that
    // one is then taken.
    bool Take(plat::OutlookContactWrapper& contact)
    {
        const auto alike = m_byFields.find(ReadContactFields(contact));
        if (alike == m_byFields.end())
            return false;
        const std::string file = SavedFile(contact);
        std::vector<int32_t>& positions = alike->second;
        for (auto at = positions.begin(); at != positions.end(); ++at) {
            if (HeldFile(*at) == file) {
                positions.erase(at);
                return true;
            }
        }
        return false;
    }

private:
    std::string SavedFile(plat::OutlookContactWrapper& contact)
    {
        Check(contact.SaveAs(m_saved));
        std::optional<std::string> file = ReadWholeFile(m_saved);
        if (!file)
            throw ModelFailure();
        return std::move(*file);
    }
    // The held contact's file, read once; empty when it cannot be saved,
    // which no contact's file is.
    const std::string& HeldFile(int32_t position)
    {
        const auto known = m_files.find(position);
        if (known != m_files.end())
            return known->second;
        std::string file;
        try {
            Check(m_held->SetItem(ItemAt(m_items, position)));
            file = SavedFile(*m_held);
        } catch (const ModelFailure&) {
            // Kept empty: it matches nothing.
        }
        return m_files.emplace(position, std::move(file)).first->second;
    }

    plat::OutlookItems& m_items;
    const std::string m_saved;
    const std::unique_ptr<plat::OutlookContactWrapper> m_held;
    std::map<ContactFields, std::vector<int32_t>> m_byFields;
    std::map<int32_t, std::string> m_files;
};

} // namespace

ContactsRestore RestoreContacts(const std::string& tarFile, const std::string& tempRoot)
{
    if (!IsRegularFile(tarFile))
        throw std::runtime_error("the archive is missing");
    const std::string work = workFolder(tempRoot);
    const RemovedAtEnd workGone(work);
    freshFolder(work);
    UnpackContactsArchive(tarFile, work);
    const std::optional<std::string> toc = ReadWholeFile(work + "contacts.toc");
    if (!toc)
        throw std::runtime_error("the archive holds no contacts.toc");
    OutlookSession session;
    const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*session.DefaultContactsFolder());
    HeldContacts held(*items, work);
    ContactsRestore restore;
    for (const std::string& line : plat::SplitLines(TocText(*toc))) {
        if (line.empty())
            continue;
        const TocLine entry = ParseTocLine(line);
        try {
            if (entry.file.empty() || !IsRegularFile(work + entry.file))
                throw ModelFailure();
            const std::unique_ptr<plat::OutlookContactWrapper> contact = CreateContactWrapper();
            Check(contact->SetItem(session.CreateContact()));
            Check(contact->Import(work + entry.file));
            if (entry.setFields)
                WriteContactFields(*contact, entry.fields);
            if (held.Take(*contact))
                continue; // the new item is never saved
            Check(contact->Save());
            ++restore.created;
        } catch (const ModelFailure&) {
            restore.failed.push_back(line.substr(0, line.find('|')));
        }
    }
    return restore;
}

void ListFailedContacts(const std::string& path, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += name + "\r\n";
    WritePrivateFile(path, text);
}

} // namespace outlook
