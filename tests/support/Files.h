// Reading and writing whole files in tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace tempix::test {

// The bytes of the file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file's content with text; the folder must exist.
inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace tempix::test
