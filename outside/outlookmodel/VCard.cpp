/*
 * Holds a vCard as a list of unfolded lines, looks up and edits single properties in them, and
 * writes them back with CR LF. Get and Set both locate their line through Find and work on the
 * text after its first ':'. Values stay escaped in m_lines: they are split at ';' first and
 * unescaped after, since an unescaped ';' could no longer be told from a separator. Joined lines
 * are not folded again on output.
 */
#include "VCard.h"

#include <algorithm>

namespace {

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Names of properties are ASCII: compared without the locale.
bool sameName(const char* a, std::size_t size, const std::string& b)
{
    return size == b.size() && std::equal(a, a + size, b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool sameName(const std::string& a, const std::string& b)
{
    return sameName(a.data(), a.size(), b);
}

// The position of the first ';' from `from` that no '\' escapes; the end of
// the text when there is none.
std::size_t separatorFrom(const std::string& text, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        // Skips the escaped character too; a '\' at the very end just ends the loop, and the
        // text's size is returned.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == ';')
            return i;
    }
    return text.size();
}

// The raw components of a value, split at each unescaped ';'.
std::vector<std::string> components(const std::string& value)
{
    // There is one part more than there are separators: "" gives one empty part and "Doe;" gives
    // "Doe" and "".
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = separatorFrom(value, start);
        parts.push_back(value.substr(start, end - start));
        if (end == value.size())
            return parts;
        start = end + 1;
    }
}

std::string unescape(const std::string& raw)
{
    if (raw.find('\\') == std::string::npos)
        return raw;
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A lone '\' at the end has nothing to escape and is kept as it stands.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            text += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            text += raw[i];
        }
    }
    return text;
}

// A CR is dropped and a LF becomes the two characters "\n", so a value with line breaks still fits
// on one property line.
std::string escape(const std::string& text)
{
    std::string raw;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',')
            raw += '\\';
        if (c == '\n')
            raw += "\\n";
        else if (c != '\r')
            raw += c;
    }
    return raw;
}

std::string join(const std::vector<std::string>& parts)
{
    std::string value;
    for (std::size_t i = 0; i < parts.size(); ++i)
        value += (i ? ";" : "") + parts[i];
    return value;
}

} // namespace

VCard::VCard(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that starts with a space or tab continues the previous one; only that one
        // character is removed. Blank lines are dropped.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !m_lines.empty())
            m_lines.back() += line.substr(1);
        else if (!line.empty())
            m_lines.push_back(std::move(line));
        start = end + 1;
    }
}

VCard VCard::Blank()
{
    return VCard("BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:\nEND:VCARD\n");
}

bool VCard::IsCard() const
{
    return !m_lines.empty() && sameName(m_lines.front(), "BEGIN:VCARD") && sameName(m_lines.back(), "END:VCARD");
}

// The name ends at the first ':' or ';', so "TEL;TYPE=work:123" is found as TEL. Lines without a
// ':' are passed over, which lets Get and Set rely on finding one.
int VCard::Find(const std::string& property) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        const std::size_t end = line.find_first_of(":;");
        if (end != std::string::npos && sameName(line.data(), end, property)
            && line.find(':', end) != std::string::npos)
            return int(i);
    }
    return -1;
}

std::string VCard::Get(const std::string& property, int component) const
{
    const int at = Find(property);
    if (at < 0)
        return std::string();
    const std::string& line = m_lines[std::size_t(at)];
    std::size_t start = line.find(':') + 1;
    if (component < 0)
        return unescape(line.substr(start));
    // Each round steps past one separator: for component 2 of "N:Doe;John;Q", start moves from
    // "Doe" to "John" to "Q". Too few components give "".
    for (int skipped = 0; skipped < component; ++skipped) {
        start = separatorFrom(line, start);
        if (start == line.size())
            return std::string();
        ++start;
    }
    return unescape(line.substr(start, separatorFrom(line, start) - start));
}

void VCard::Set(const std::string& property, int component, const std::string& value)
{
    int at = Find(property);
    if (at < 0) {
        // Without an END:VCARD line, the search yields end() and the property is appended last.
        const auto end = std::find_if(m_lines.begin(), m_lines.end(),
                                      [](const std::string& l) { return sameName(l, "END:VCARD"); });
        // The insertion may move the lines: the position is taken after it.
        const auto inserted = m_lines.insert(end, property + ':');
        at = int(inserted - m_lines.begin());
    }
    std::string& line = m_lines[std::size_t(at)];
    const std::size_t colon = line.find(':');
    std::string raw = escape(value);
    if (component >= 0) {
        // The other components are kept in raw form and so are not escaped twice. Setting
        // component 2 to "Q" in "Doe" grows the list to three parts and gives "Doe;;Q".
        std::vector<std::string> parts = components(line.substr(colon + 1));
        if (parts.size() <= std::size_t(component))
            parts.resize(std::size_t(component) + 1);
        parts[std::size_t(component)] = raw;
        raw = join(parts);
    }
    // Everything up to the colon stays, parameters included.
    line = line.substr(0, colon + 1) + raw;
}

std::string VCard::Text() const
{
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}
