// The command line's string cutting: characters by position, and a field between two characters.
#pragma once

#include <cstdint>
#include <string>

namespace tempix {

std::string CutText(std::string& source, std::uint8_t start, std::uint8_t count);
std::string ExtractField(std::string& s, char startChar, char endChar);

} // namespace tempix
