#pragma once

#include <string>
#include <vector>

// A vCard 3.0 text, read with its folded lines joined. The setters change or
// add one property line and keep every other line as it was.
class VCard {
public:
    explicit VCard(const std::string& text);
    // A card with the properties every card has and no value in them.
    static VCard Blank();

    // Starts with BEGIN:VCARD and ends with END:VCARD.
    bool IsCard() const;
    // The value of the first property of that name (any case, parameters
    // ignored), unescaped: its whole value for component -1, else that
    // component of a structured value. "" when there is none.
    std::string Get(const std::string& property, int component) const;
    // Sets that value (escaped), adding the property before END:VCARD when
    // the card has none and empty components before the one set.
    void Set(const std::string& property, int component, const std::string& value);
    // The lines, each ending with CR LF.
    std::string Text() const;

private:
    int Find(const std::string& property) const;

    std::vector<std::string> m_lines;
};
