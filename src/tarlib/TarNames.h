#pragma once

#include <string>

// Entry names come from other tar programs in UTF-8 or in the Windows ANSI
// code page. Valid UTF-8 is kept as it is; anything else is read as
// Windows-1252 (its five undefined bytes become the C1 code point of the
// same value) and returned as UTF-8.
std::string TarNameToUtf8(const std::string& raw);

// Windows-1252 bytes as UTF-8, whatever they hold.
std::string Cp1252ToUtf8(const std::string& raw);

bool IsValidUtf8(const std::string& text);
