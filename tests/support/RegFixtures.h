// Registry export fixtures of tests/data/registry and UTF-16LE text, for the tests of the settings file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/Files.h"

namespace tempix::test {

// The bytes of a fixture in tests/data/registry.
inline std::string RegFixture(const std::string& name) {
    return ReadFile(std::string(TEMPIX_SOURCE_DIR) + "/tests/data/registry/" + name);
}

// The two real exports, in the forms of "REGEDIT4" and of "Version 5.00".
inline auto RegExportFixtures() {
    return ::testing::Values("export-regedit4.reg", "export-v5-utf16.reg");
}

inline std::string RegExportName(const ::testing::TestParamInfo<const char*>& p) {
    return std::string(p.param).find("v5") != std::string::npos ? "Version5Utf16" : "Regedit4";
}

// ASCII text as a UTF-16LE file with its byte order mark, as Windows saves it.
inline std::string Utf16Le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace tempix::test
