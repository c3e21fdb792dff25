/*
 * Removes stored items of an account and keeps listing.txt in step with the store folder.
 * KeepNewestVersions picks the outdated references from the listing and passes them to
 * ForgetItems, which deletes the files and then rewrites the listing without their lines. Neither
 * takes a lock, so the caller must hold it across the whole read and rewrite.
 */
#include "StoredItems.h"

#include "Files.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace svc {

namespace {

// Empty fields in the middle are kept, so positions hold, but an empty last one is dropped: "0|a|"
// gives two fields.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '|'))
        fields.push_back(field);
    return fields;
}

std::vector<std::string> ListingLines(const Account& account)
{
    std::string listing;
    ReadFile(account.folder + "listing.txt", listing);
    std::vector<std::string> lines;
    std::istringstream in(listing);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The stored reference of a listing line: field 3 of a file line, field 8 of a mail line.
std::string ListedReference(const std::string& line)
{
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() > 8 && fields[0] == "1")
        return fields[8];
    return fields.size() > 3 ? fields[3] : std::string();
}

} // namespace

bool ForgetItems(const Account& account, const std::set<std::string>& references)
{
    for (const std::string& r : references) {
        // The results are ignored, so a reference whose files are already gone still loses its
        // listing line.
        std::remove((account.folder + "store/" + r + ".enc").c_str());
        std::remove((account.folder + "store/" + r + ".desc").c_str());
    }
    std::string kept;
    for (const std::string& line : ListingLines(account))
        if (!references.count(ListedReference(line)))
            kept += line + "\n";
    return WriteFileAtomic(account.folder + "listing.txt", kept);
}

bool KeepNewestVersions(const Account& account, size_t count)
{
    const std::vector<std::string> lines = ListingLines(account);
    std::map<std::pair<std::string, std::string>, size_t> newer;
    std::set<std::string> older;
    // Read from the end, the newest line comes first. With count 2 and versions r1, r2, r3 of one
    // file, r3 and r2 count 1 and 2, and r1 reaches 3 and is forgotten.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::vector<std::string> fields = Fields(*line);
        if (fields.size() > 3 && fields[0] == "0" && ++newer[{fields[1], fields[2]}] > count)
            older.insert(fields[3]);
    }
    return older.empty() || ForgetItems(account, older);
}

} // namespace svc
