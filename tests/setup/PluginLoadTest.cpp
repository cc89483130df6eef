// Tests of loading setup's Qt message boxes: only with a display, and only when the toolkit starts there.
#include "platform/MessageDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tempix {
namespace {

#ifdef SETUP_QT_PATH
TEST(PluginMessageDialog, LoadedOnlyWithADisplay) {
    // Without a display named the library is not even tried; with one the
    // toolkit cannot reach, the terminal stays in charge (the start is
    // tried in a child, which the failure ends).
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    PluginMessageDialog none;
    EXPECT_FALSE(none.Load(SETUP_QT_PATH));

    ::setenv("DISPLAY", ":98", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    PluginMessageDialog unreachable;
    EXPECT_FALSE(unreachable.Load(SETUP_QT_PATH));
    PluginMessageDialog missing;
    EXPECT_FALSE(missing.Load(SETUP_QT_PATH ".missing"));

    // The offscreen platform starts anywhere: the library loads.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PluginMessageDialog offscreen;
    EXPECT_TRUE(offscreen.Load(SETUP_QT_PATH));
    if (display != nullptr) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

#endif

} // namespace
} // namespace tempix
