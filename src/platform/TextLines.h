#pragma once

#include <string>
#include <vector>

namespace plat {

// The lines of a text as a string list holds them: split at line ends (LF or
// CR LF), a missing last line end adding no line.
std::vector<std::string> SplitLines(const std::string& text);

} // namespace plat
