// Reading the output of tempixd: its lines, and the fields of its flat
// JSON lines.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tempix::test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The value of a key in one of tempixd's flat JSON lines, as raw text:
// a string without its quotes, anything else as written.
inline std::optional<std::string> Field(const std::string& json, const std::string& key) {
    const std::string pattern = "\"" + key + "\":";
    const std::size_t at = json.find(pattern);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t begin = at + pattern.size();
    if (json[begin] == '"') {
        return json.substr(begin + 1, json.find('"', begin + 1) - begin - 1);
    }
    std::size_t end = begin;
    while (end < json.size() && json[end] != ',' && json[end] != '}') {
        ++end;
    }
    return json.substr(begin, end - begin);
}

} // namespace tempix::test
