// The command line's string cutting: characters by position, and a field between two characters.
#include "tempix/core/ParamText.h"

namespace tempix {

std::string CutText(std::string& source, std::uint8_t start, std::uint8_t count) {
    // Positions count from 1; a start of 0 is taken as the first character.
    const std::size_t from = start == 0 ? 0 : start - 1u;
    if (from >= source.size()) {
        return {};
    }
    std::string cut = source.substr(from, count);
    source.erase(from, cut.size());
    return cut;
}

std::string ExtractField(std::string& s, char startChar, char endChar) {
    const std::size_t a = s.find(startChar);
    if (a == std::string::npos) {
        return {};
    }
    const std::size_t b = s.find(endChar, a + 1);
    if (b == std::string::npos) {
        return {};
    }
    std::string field = s.substr(a + 1, b - a - 1);
    s.erase(a + 1, b - a - 1);
    return field;
}

} // namespace tempix
