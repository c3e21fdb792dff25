#include "outlook/ContactsArchive.h"

#include "outlook/ContactLine.h"
#include "outlook/ModelCalls.h"
#include "outlook/WorkFiles.h"
#include "platform/TextLines.h"
#include "tarlib/TarArchive.h"
#include "tarlib/TarWriter.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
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

void RestoreContacts(const std::string& tarFile, const std::string& tempRoot, int32_t& created)
{
    if (!IsRegularFile(tarFile))
        return;
    const std::string work = workFolder(tempRoot);
    const RemovedAtEnd workGone(work);
    freshFolder(work);
    UnpackContactsArchive(tarFile, work);
    const std::optional<std::string> toc = ReadWholeFile(work + "contacts.toc");
    if (!toc)
        return;
    OutlookSession session;
    const std::unique_ptr<plat::OutlookItems> items = ItemsOf(*session.DefaultContactsFolder());
    std::set<std::string> names;
    const int32_t count = CountOf(*items);
    for (int32_t i = 1; i <= count; ++i) {
        std::string name;
        try {
            if (ItemAt(*items, i)->FullName(name) == plat::kOutlookOk)
                names.insert(name);
        } catch (const ModelFailure&) {
            // A name that cannot be read is not collected.
        }
    }
    for (const std::string& line : plat::SplitLines(TocText(*toc))) {
        const TocLine entry = ParseTocLine(line);
        try {
            const std::unique_ptr<plat::OutlookContactWrapper> contact = CreateContactWrapper();
            Check(contact->SetItem(session.CreateContact()));
            if (names.count(entry.fields[0]) || entry.file.empty() || !IsRegularFile(work + entry.file))
                continue;
            Check(contact->Import(work + entry.file));
            if (entry.setFields)
                WriteContactFields(*contact, entry.fields);
            Check(contact->Save());
            ++created;
        } catch (const ModelFailure&) {
            // The line is skipped.
        }
    }
}

} // namespace outlook
