/*
 * Cuts text at each line feed; "a\r\n\nb" gives "a", "" and "b".
 */
#include "platform/TextLines.h"

namespace plat {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        // After a final line end this equals the text's size, so "a\n" gives one line.
        start = end + 1;
    }
    return lines;
}

} // namespace plat
