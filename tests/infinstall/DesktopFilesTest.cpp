// Tests of placing a desktop entry and its icon.
#include "infinstall/DesktopFiles.h"

#include <gtest/gtest.h>

namespace tempix {
namespace {

// Feeds in-memory strings to the functions that rewrite a desktop entry, read its icon name and
// choose an icon folder, and compares the text they return. An empty result stands for no icon
// name or no usable folder.
TEST(DesktopFiles, ExecPointsAtTheInstalledProgram) {
    const std::string entry =
        "[Desktop Entry]\nType=Application\nName=Tempix\nExec=tempix %U\nTryExec=tempix\n"
        "Icon=tempix\n[Desktop Action x]\nExec=other --x\n";
    EXPECT_EQ(InstalledDesktopEntry(entry, {{"tempix", "/opt/Tempix/tempix"}}),
              "[Desktop Entry]\nType=Application\nName=Tempix\nExec=/opt/Tempix/tempix %U\n"
              "TryExec=/opt/Tempix/tempix\nIcon=tempix\n[Desktop Action x]\nExec=other --x\n");
    // A path the desktop would split is quoted.
    EXPECT_EQ(InstalledDesktopEntry("Exec=tempix\n", {{"tempix", "/opt/My Apps/tempix"}}),
              "Exec=\"/opt/My Apps/tempix\"\n");
    // Exec already holds a full path here, which is not the bare name tempix in the map, so the
    // line stays as it is.
    EXPECT_EQ(InstalledDesktopEntry("Exec=/usr/bin/tempix\n", {{"tempix", "/opt/Tempix/tempix"}}),
              "Exec=/usr/bin/tempix\n");
}

TEST(DesktopFiles, IconNameAndFolder) {
    EXPECT_EQ(DesktopIconName("[Desktop Entry]\r\nName=x\r\nIcon=tempix\r\n"), "tempix");
    EXPECT_EQ(DesktopIconName("[Other]\nIcon=no\n[Desktop Entry]\nName=x\n"), "");

    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length keeps the zero bytes; without it the string would end before the first
    // one.
    png += std::string("\0\0\0\x0dIHDR", 8);
    // Width and height are four big-endian bytes each: 00 00 00 40 is 64, hence the 64x64 folder.
    png += std::string("\0\0\0\x40\0\0\0\x40", 8);
    EXPECT_EQ(IconFolder("tempix.png", png), "icons/hicolor/64x64/apps");
    EXPECT_EQ(IconFolder("tempix.svg", "<svg/>"), "icons/hicolor/scalable/apps");
    EXPECT_EQ(IconFolder("tempix.png", "not a png, long enough to be read"), "");
    EXPECT_EQ(IconFolder("tempix.ico", png), "");
}

} // namespace
} // namespace tempix
