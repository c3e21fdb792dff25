/*
 * Turns a contact's six properties into one line joined by '|' and back. ReadContactFields and
 * WriteContactFields move values between the wrapper and a ContactFields array, ContactLine joins
 * that array, and ParseTocLine splits a toc line into the same array plus a file number. A value
 * is tied to its property by its position in the array alone.
 */
#include "outlook/ContactLine.h"

#include "outlook/ModelCalls.h"
#include "tarlib/TarNames.h"

#include <algorithm>

namespace outlook {

namespace {

// The order here is also the order of the fields in stored lines: changing it would restore
// existing archives into the wrong properties.
constexpr plat::OutlookContactField kFields[] = {
    plat::OutlookContactField::FullName,  plat::OutlookContactField::CompanyName,
    plat::OutlookContactField::IMAddress, plat::OutlookContactField::Department,
    plat::OutlookContactField::Title,     plat::OutlookContactField::Suffix,
};

// CR and LF as blanks, as a line holds a property.
std::string oneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

ContactFields ReadContactFields(plat::OutlookContactWrapper& contact)
{
    ContactFields fields;
    for (size_t i = 0; i < fields.size(); ++i)
        Check(contact.Get(kFields[i], fields[i]));
    return fields;
}

void WriteContactFields(plat::OutlookContactWrapper& contact, const ContactFields& fields)
{
    const ContactFields held = ReadContactFields(contact);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (oneLine(held[i]) != fields[i])
            Check(contact.Set(kFields[i], fields[i]));
    }
}

std::string ContactLine(const ContactFields& fields, const std::string& fileNumber)
{
    std::string line = fields[0];
    for (size_t i = 1; i < fields.size(); ++i) {
        line += '|';
        line += fields[i];
    }
    // Done before CR LF is appended, which would otherwise become two blanks itself.
    line = oneLine(std::move(line));
    if (!fileNumber.empty())
        line += '|' + fileNumber;
    return line + "\r\n";
}

namespace {

bool isDecimal(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TocLine ParseTocLine(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        parts.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    TocLine toc;
    // Six fields and a file number make seven parts. A '|' inside a property is not escaped, so a
    // name "A|B" gives eight: which part belongs to which field is then unknown, and only the
    // last, the file number, is used.
    if (parts.size() > 7) {
        toc.setFields = false;
        toc.file = parts.back();
    } else {
        for (size_t i = 0; i < 6 && i < parts.size(); ++i)
            toc.fields[i] = parts[i];
        if (parts.size() == 7)
            toc.file = parts[6];
    }
    if (!isDecimal(toc.file))
        toc.file.clear();
    return toc;
}

std::string TocText(const std::string& bytes)
{
    return IsValidUtf8(bytes) ? bytes : Cp1252ToUtf8(bytes);
}

bool IsContactsEntryName(const std::string& name)
{
    return name == "contacts.toc" || isDecimal(name);
}

} // namespace outlook
