// Tests of the command line's string cutting.
#include "tempix/core/ParamText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tempix {
namespace {

TEST(ParamText, CutText) {
    const struct {
        const char* source;
        // Positions count from 1: start 5 with count 10 cuts "ef" from "abcdef", since the count
        // stops at the end, while start 7 lies past it and cuts nothing.
        std::uint8_t start;
        std::uint8_t count;
        const char* cut;
        const char* rest;
    } cases[] = {
        {"abcdef", 1, 2, "ab", "cdef"},
        {"abcdef", 3, 2, "cd", "abef"},
        {"abcdef", 5, 10, "ef", "abcd"},
        {"abcdef", 6, 1, "f", "abcde"},
        {"abcdef", 7, 1, "", "abcdef"},
        {"abcdef", 2, 0, "", "abcdef"},
        {"", 1, 3, "", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.source;
        // CutText shortens s itself, so this call must come before the check of the rest; int{}
        // makes the std::uint8_t values print as numbers, not characters.
        EXPECT_EQ(CutText(s, c.start, c.count), c.cut)
            << c.source << " " << int{c.start} << "," << int{c.count};
        EXPECT_EQ(s, c.rest) << c.source << " " << int{c.start} << "," << int{c.count};
    }
}

// The field is taken out of the text but both delimiters stay; if either is missing, the text is
// left whole.
TEST(ParamText, ExtractField) {
    const struct {
        const char* text;
        char a;
        char b;
        // Empty for adjacent delimiters and for a missing one alike, so the result alone can't
        // tell them apart.
        const char* field;
        const char* rest;
    } cases[] = {
        {"a[bc]d", '[', ']', "bc", "a[]d"},
        {"-PSet,1,2", '-', ',', "PSet", "-,1,2"},
        {",1,2", ',', ',', "1", ",,2"},
        {",,2", ',', ',', "", ",,2"},
        {"x[]y", '[', ']', "", "x[]y"},
        {"no start", '[', ']', "", "no start"},
        {"a[bc", '[', ']', "", "a[bc"},
        // The end character is looked for only after the start character.
        {"]a[b]", '[', ']', "b", "]a[]"},
        {"[a[b]", '[', ']', "a[b", "[]"},
        {"", '[', ']', "", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(ExtractField(s, c.a, c.b), c.field) << c.text;
        EXPECT_EQ(s, c.rest) << c.text;
    }
}

} // namespace
} // namespace tempix
