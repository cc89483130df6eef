// Reading and writing whole files in tests.
#pragma once

#ifndef _WIN32
#include <poll.h>
#include <unistd.h>
#endif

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

#ifndef _WIN32
// What a descriptor delivers until its writer closes it, or until nothing
// comes for 20 seconds (a hung writer fails the test instead of hanging it).
inline std::string ReadUntilEof(int fd) {
    std::string text;
    pollfd p{fd, POLLIN, 0};
    char buffer[512];
    while (::poll(&p, 1, 20'000) == 1) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}
#endif

} // namespace tempix::test
