#include "VCard.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

// The raw components of a value, split at each ';' that no '\' escapes.
std::vector<std::string> components(const std::string& value)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            parts.back() += value.substr(i, 2);
            ++i;
        } else if (value[i] == ';') {
            parts.emplace_back();
        } else {
            parts.back() += value[i];
        }
    }
    return parts;
}

std::string unescape(const std::string& raw)
{
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            text += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            text += raw[i];
        }
    }
    return text;
}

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
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !m_lines.empty())
            m_lines.back() += line.substr(1);
        else if (!line.empty())
            m_lines.push_back(line);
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

int VCard::Find(const std::string& property) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        const std::size_t end = line.find_first_of(":;");
        if (end != std::string::npos && line.find(':') != std::string::npos
            && sameName(line.substr(0, end), property))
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
    const std::string value = line.substr(line.find(':') + 1);
    if (component < 0)
        return unescape(value);
    const std::vector<std::string> parts = components(value);
    return std::size_t(component) < parts.size() ? unescape(parts[std::size_t(component)]) : std::string();
}

void VCard::Set(const std::string& property, int component, const std::string& value)
{
    int at = Find(property);
    if (at < 0) {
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
        std::vector<std::string> parts = components(line.substr(colon + 1));
        if (parts.size() <= std::size_t(component))
            parts.resize(std::size_t(component) + 1);
        parts[std::size_t(component)] = raw;
        raw = join(parts);
    }
    line = line.substr(0, colon + 1) + raw;
}

std::string VCard::Text() const
{
    std::string text;
    for (const std::string& line : m_lines)
        text += line + "\r\n";
    return text;
}
