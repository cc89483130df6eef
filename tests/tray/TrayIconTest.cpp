// Tests of the tray icon against a notification area that records every call.
#include "tempix/tray/TrayIcon.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tempix {
namespace {

std::string ShiftText(TShiftState s) {
    static const std::pair<TShift, const char*> names[] = {
        {TShift::Shift, "Shift"}, {TShift::Alt, "Alt"},     {TShift::Ctrl, "Ctrl"},
        {TShift::Left, "Left"},   {TShift::Right, "Right"}, {TShift::Middle, "Middle"},
    };
    std::string out;
    for (const auto& [member, name] : names) {
        if (s.Contains(member)) {
            out += out.empty() ? "" : "+";
            out += name;
        }
    }
    return out.empty() ? "-" : out;
}

const char* ButtonText(TMouseButton b) {
    switch (b) {
    case TMouseButton::Left:
        return "L";
    case TMouseButton::Right:
        return "R";
    case TMouseButton::Middle:
        return "M";
    }
    return "?";
}

std::string PointText(std::int32_t x, std::int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

// A notification area that records what the icon asks of it, in one log
// that the icon's events write to as well, so that order can be checked.
class RecordingNotifyArea final : public TNotifyArea {
  public:
    static constexpr TWindowHandle HiddenWnd = 77;

    struct ShellCall {
        std::uint32_t message;
        TNotifyIconData data;
    };

    std::vector<std::string> log;
    std::vector<ShellCall> shellCalls;
    bool addSucceeds = true;
    bool visible = true;
    TTrayPoint cursor{10, 20};
    std::set<TVirtualKey> keysDown;
    TWndMethod method;
    std::function<void()> onMinimize;
    std::function<void()> onRestore;

    TWindowHandle AllocateHWnd(TWndMethod m) override {
        log.push_back("allocate");
        method = std::move(m);
        return HiddenWnd;
    }
    void DeallocateHWnd(TWindowHandle wnd) override {
        log.push_back("deallocate " + std::to_string(wnd));
        method = nullptr;
    }
    bool ShellNotifyIcon(std::uint32_t message, const TNotifyIconData& data) override {
        static const char* names[] = {"add", "modify", "delete"};
        log.push_back(std::string("shell ") + (message < 3 ? names[message] : "?"));
        shellCalls.push_back({message, data});
        return message != Nim::Add || addSucceeds;
    }
    bool IsWindowVisible() override { return visible; }
    void ShowWindow(std::uint32_t command) override { log.push_back("show " + std::to_string(command)); }
    TTrayPoint GetCursorPos() override { return cursor; }
    bool IsKeyDown(TVirtualKey key) override { return keysDown.count(key) != 0; }
    void PopupMenu(const TMenu& menu, TTrayPoint at) override {
        log.push_back("popup " + menu.Name + " " + PointText(at.X, at.Y));
    }
    void SetApplicationEvents(std::function<void()> minimize, std::function<void()> restore) override {
        log.push_back(minimize ? "app events set" : "app events cleared");
        onMinimize = std::move(minimize);
        onRestore = std::move(restore);
    }

    // What the front end does when the user acts on the icon.
    std::int32_t Send(std::uint32_t message, std::uint32_t wParam = 0, std::int32_t lParam = 0) {
        return method(message, wParam, lParam);
    }
    void Mouse(std::uint32_t mouseMessage) {
        Send(TrayCallbackMessage, 0, static_cast<std::int32_t>(mouseMessage));
    }
};

const TIcon AppIcon{"tempix", 5};

class TrayIconTest : public ::testing::Test {
  protected:
    RecordingNotifyArea area;
    TTrayIcon tray{area, "Skyvane", AppIcon};
    TMenu menu{"PopupMenu1", {}};

    // Every event of the icon goes into the area's log; the sender must be
    // the icon itself.
    void RecordEvents() {
        const auto notify = [this](const char* name) {
            return [this, name](TTrayIcon& sender) {
                EXPECT_EQ(&sender, &tray);
                area.log.push_back(name);
            };
        };
        const auto mouse = [this](const char* name) {
            return [this, name](TTrayIcon& sender, TMouseButton b, TShiftState s, std::int32_t x,
                                std::int32_t y) {
                EXPECT_EQ(&sender, &tray);
                area.log.push_back(std::string(name) + " " + ButtonText(b) + " " + ShiftText(s) + " " +
                                   PointText(x, y));
            };
        };
        tray.OnClick = notify("OnClick");
        tray.OnDblClick = notify("OnDblClick");
        tray.OnMinimize = notify("OnMinimize");
        tray.OnRestore = notify("OnRestore");
        tray.OnMouseDown = mouse("OnMouseDown");
        tray.OnMouseUp = mouse("OnMouseUp");
        tray.OnMouseMove = [this](TTrayIcon& sender, TShiftState s, std::int32_t x, std::int32_t y) {
            EXPECT_EQ(&sender, &tray);
            area.log.push_back("OnMouseMove " + ShiftText(s) + " " + PointText(x, y));
        };
        area.log.clear();
        area.shellCalls.clear();
    }
};

using Log = std::vector<std::string>;

TEST(TrayIconConstruction, PutsTheApplicationsIconAndTitleIntoTheNotificationArea) {
    RecordingNotifyArea area;
    TTrayIcon tray(area, "Skyvane", AppIcon);

    EXPECT_EQ(area.log, (Log{"allocate", "shell add", "app events set"}));
    ASSERT_EQ(area.shellCalls.size(), 1u);
    const TNotifyIconData& d = area.shellCalls[0].data;
    EXPECT_EQ(d.Size, 88u);
    EXPECT_EQ(d.Wnd, RecordingNotifyArea::HiddenWnd);
    EXPECT_EQ(d.ID, 0u);
    EXPECT_EQ(d.Flags, Nif::Message | Nif::Icon | Nif::Tip);
    EXPECT_EQ(d.CallbackMessage, 1025u);
    EXPECT_EQ(d.Icon, AppIcon.Handle);
    EXPECT_EQ(d.TipText(), "Skyvane");

    EXPECT_EQ(tray.Icon(), AppIcon);
    EXPECT_EQ(tray.Hint(), "");
    EXPECT_FALSE(tray.ClickPending());
    EXPECT_EQ(tray.PopupMenu, nullptr);
}

TEST(TrayIconConstruction, TitleBecomesTheTooltipCutTo63Characters) {
    struct Case {
        std::string title;
        std::string tip;
        std::uint32_t flags;
    };
    const std::string seventy(70, 'x');
    const Case cases[] = {
        {"", "", Nif::Message | Nif::Icon},
        {"Skyvane", "Skyvane", Nif::Message | Nif::Icon | Nif::Tip},
        {std::string(63, 'y'), std::string(63, 'y'), Nif::Message | Nif::Icon | Nif::Tip},
        {seventy, seventy.substr(0, 63), Nif::Message | Nif::Icon | Nif::Tip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.size());
        RecordingNotifyArea area;
        TTrayIcon tray(area, c.title, AppIcon);
        EXPECT_EQ(tray.IconData().TipText(), c.tip);
        EXPECT_EQ(tray.IconData().Flags, c.flags);
        EXPECT_EQ(tray.IconData().Tip.back(), '\0');
    }
}

TEST(TrayIconConstruction, RefusedIconThrowsAndLeavesNothingBehind) {
    RecordingNotifyArea area;
    area.addSucceeds = false;
    try {
        TTrayIcon tray(area, "Skyvane", AppIcon);
        FAIL() << "no exception";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Cannot create shell notification icon");
    }
    // The hidden window is released and the application's events are not
    // pointed at the icon that was never made.
    EXPECT_EQ(area.log, (Log{"allocate", "shell add", "deallocate 77"}));
    EXPECT_FALSE(area.onMinimize);
}

TEST(TrayIconConstruction, DestructionDeletesTheIconAndReleasesTheWindow) {
    RecordingNotifyArea area;
    {
        TTrayIcon tray(area, "Skyvane", AppIcon);
        area.log.clear();
        area.shellCalls.clear();
    }
    EXPECT_EQ(area.log, (Log{"app events cleared", "shell delete", "deallocate 77"}));
    ASSERT_EQ(area.shellCalls.size(), 1u);
    EXPECT_EQ(area.shellCalls[0].data.Wnd, RecordingNotifyArea::HiddenWnd);
    EXPECT_EQ(area.shellCalls[0].data.ID, 0u);
    EXPECT_FALSE(area.onMinimize);
    EXPECT_FALSE(area.onRestore);
}

TEST_F(TrayIconTest, LeftDoubleClickFiresOneClick) {
    RecordEvents();
    area.Mouse(Wm::LButtonDown);
    EXPECT_TRUE(tray.ClickPending());
    area.Mouse(Wm::LButtonUp);
    EXPECT_FALSE(tray.ClickPending());
    area.Mouse(Wm::LButtonDblClk);
    area.Mouse(Wm::LButtonUp);
    EXPECT_EQ(area.log, (Log{"OnMouseDown L Left 10,20", "OnClick", "OnMouseUp L Left 10,20", "OnDblClick",
                             "OnMouseUp L Left 10,20"}));
}

TEST_F(TrayIconTest, RightClickWhileShownOpensNoMenu) {
    tray.PopupMenu = &menu;
    RecordEvents();
    area.visible = true;
    area.Mouse(Wm::RButtonDown);
    area.Mouse(Wm::RButtonUp);
    EXPECT_EQ(area.log, (Log{"OnMouseDown R Right 10,20", "OnMouseUp R Right 10,20"}));
}

TEST_F(TrayIconTest, RightClickWhileHiddenOpensTheMenuAtTheCursorAfterMouseDown) {
    tray.PopupMenu = &menu;
    RecordEvents();
    area.visible = false;
    area.cursor = {300, 400};
    area.Mouse(Wm::RButtonDown);
    area.Mouse(Wm::RButtonUp);
    area.cursor = {-5, 7};
    area.Mouse(Wm::RButtonDown);
    EXPECT_EQ(area.log,
              (Log{"OnMouseDown R Right 300,400", "popup PopupMenu1 300,400", "OnMouseUp R Right 300,400",
                   "OnMouseDown R Right -5,7", "popup PopupMenu1 -5,7"}));
}

TEST_F(TrayIconTest, RightClickWhileHiddenWithoutAMenuOpensNothing) {
    RecordEvents();
    area.visible = false;
    area.Mouse(Wm::RButtonDown);
    EXPECT_EQ(area.log, (Log{"OnMouseDown R Right 10,20"}));
}

TEST_F(TrayIconTest, EachMouseMessageFiresItsEventWithTheCursorPosition) {
    struct Case {
        std::uint32_t message;
        std::string event;
    };
    const Case cases[] = {
        {Wm::MouseMove, "OnMouseMove - 640,-12"},
        {Wm::LButtonDown, "OnMouseDown L Left 640,-12"},
        {Wm::RButtonDown, "OnMouseDown R Right 640,-12"},
        {Wm::RButtonUp, "OnMouseUp R Right 640,-12"},
        {Wm::MButtonDown, "OnMouseDown M Middle 640,-12"},
        {Wm::MButtonUp, "OnMouseUp M Middle 640,-12"},
        {Wm::LButtonDblClk, "OnDblClick"},
        {Wm::RButtonDblClk, "OnDblClick"},
        {Wm::MButtonDblClk, "OnDblClick"},
    };
    area.cursor = {640, -12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RecordEvents();
        // The word parameter is the icon's id and carries no position.
        EXPECT_EQ(area.Send(TrayCallbackMessage, 1234, static_cast<std::int32_t>(c.message)), 0);
        EXPECT_EQ(area.log, Log{c.event});
    }
}

TEST_F(TrayIconTest, LeftReleaseWithoutPressFiresNoClick) {
    RecordEvents();
    area.Mouse(Wm::LButtonUp);
    EXPECT_EQ(area.log, (Log{"OnMouseUp L Left 10,20"}));
}

TEST_F(TrayIconTest, OtherButtonsDoNotFireTheClick) {
    RecordEvents();
    area.Mouse(Wm::LButtonDown);
    area.Mouse(Wm::MButtonUp);
    area.Mouse(Wm::RButtonUp);
    EXPECT_TRUE(tray.ClickPending());
    area.Mouse(Wm::LButtonUp);
    EXPECT_EQ(std::count(area.log.begin(), area.log.end(), "OnClick"), 1);
    EXPECT_FALSE(tray.ClickPending());
}

TEST_F(TrayIconTest, UnknownMouseMessagesDoNothing) {
    RecordEvents();
    for (const std::int32_t lParam : {0, 511, 522, 1024, -1}) {
        EXPECT_EQ(area.Send(TrayCallbackMessage, 0, lParam), 0);
    }
    EXPECT_TRUE(area.log.empty());
    EXPECT_TRUE(area.shellCalls.empty());
}

TEST_F(TrayIconTest, ShiftStateIsTheKeysHeldNowPlusTheButton) {
    struct Case {
        std::set<TVirtualKey> keys;
        std::uint32_t message;
        std::string event;
    };
    const Case cases[] = {
        {{}, Wm::MouseMove, "OnMouseMove - 10,20"},
        {{TVirtualKey::Shift}, Wm::MouseMove, "OnMouseMove Shift 10,20"},
        {{TVirtualKey::Control}, Wm::LButtonDown, "OnMouseDown L Ctrl+Left 10,20"},
        {{TVirtualKey::Menu}, Wm::RButtonUp, "OnMouseUp R Alt+Right 10,20"},
        {{TVirtualKey::Shift, TVirtualKey::Menu}, Wm::MButtonDown, "OnMouseDown M Shift+Alt+Middle 10,20"},
        {{TVirtualKey::Shift, TVirtualKey::Control, TVirtualKey::Menu},
         Wm::LButtonUp,
         "OnMouseUp L Shift+Alt+Ctrl+Left 10,20"}, // after the Ctrl press above, the click came first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        RecordEvents();
        area.keysDown = c.keys;
        area.Mouse(c.message);
        EXPECT_EQ(area.log.back(), c.event);
    }
}

TEST_F(TrayIconTest, CurrentShiftStateReadsTheThreeKeys) {
    EXPECT_EQ(tray.CurrentShiftState(), TShiftState{});
    area.keysDown = {TVirtualKey::Shift, TVirtualKey::Control, TVirtualKey::Menu};
    EXPECT_EQ(tray.CurrentShiftState(), TShift::Shift | TShift::Ctrl | TShift::Alt);
}

TEST_F(TrayIconTest, EventsWithoutHandlersAreSkipped) {
    tray.PopupMenu = &menu;
    area.visible = false;
    area.log.clear();
    for (const std::uint32_t m : {Wm::MouseMove, Wm::LButtonDown, Wm::LButtonUp, Wm::LButtonDblClk,
                                  Wm::RButtonDown, Wm::RButtonUp, Wm::MButtonDown, Wm::MButtonUp}) {
        area.Mouse(m);
    }
    EXPECT_EQ(area.log, (Log{"popup PopupMenu1 10,20"}));
}

TEST_F(TrayIconTest, HintBecomesTheTooltip) {
    struct Step {
        std::string hint;
        bool shellCall;
        std::string tip;
        bool tipFlag;
    };
    std::string seventy;
    for (int i = 0; i < 70; ++i) {
        seventy.push_back(static_cast<char>('!' + i));
    }
    const Step steps[] = {
        {"Orvik Skyvane", true, "Orvik Skyvane", true},
        {"Orvik Skyvane", false, "Orvik Skyvane", true},
        {seventy, true, seventy.substr(0, 63), true},
        {seventy, false, seventy.substr(0, 63), true},
        {"", true, "", false},
        {"", false, "", false},
        {"x", true, "x", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hint);
        RecordEvents();
        tray.AssignHint(s.hint);
        EXPECT_EQ(tray.Hint(), s.hint);
        EXPECT_EQ(tray.IconData().TipText(), s.tip);
        EXPECT_EQ((tray.IconData().Flags & Nif::Tip) != 0, s.tipFlag);
        EXPECT_EQ(tray.IconData().Flags & (Nif::Message | Nif::Icon), Nif::Message | Nif::Icon);
        if (s.shellCall) {
            ASSERT_EQ(area.shellCalls.size(), 1u);
            EXPECT_EQ(area.shellCalls[0].message, Nim::Modify);
            EXPECT_EQ(area.shellCalls[0].data.TipText(), s.tip);
        } else {
            EXPECT_TRUE(area.shellCalls.empty());
        }
    }
}

TEST_F(TrayIconTest, HintEqualToTheTitleIsStillAChange) {
    // The title fills the tooltip but the hint starts empty.
    RecordEvents();
    tray.AssignHint("Skyvane");
    EXPECT_EQ(area.shellCalls.size(), 1u);
}

TEST_F(TrayIconTest, AssigningTheOwnIconDoesNothing) {
    RecordEvents();
    tray.AssignIcon(tray.Icon());
    EXPECT_TRUE(area.log.empty());
    EXPECT_EQ(tray.IconData().Icon, AppIcon.Handle);
}

TEST_F(TrayIconTest, AssigningAnotherIconCopiesItAndRefreshes) {
    RecordEvents();
    const TIcon other{"tempix-error", 9};
    tray.AssignIcon(other);
    EXPECT_EQ(tray.Icon(), other);
    EXPECT_NE(&tray.Icon(), &other);
    ASSERT_EQ(area.shellCalls.size(), 1u);
    EXPECT_EQ(area.shellCalls[0].message, Nim::Modify);
    EXPECT_EQ(area.shellCalls[0].data.Icon, 9u);
    // An equal copy is not the own icon: it is assigned again.
    const TIcon same = tray.Icon();
    tray.AssignIcon(same);
    EXPECT_EQ(area.shellCalls.size(), 2u);
}

TEST_F(TrayIconTest, HiddenWindowAnswersOnlyTheQueryForTheEndOfSession) {
    struct Case {
        std::uint32_t message;
        std::uint32_t wParam;
        std::int32_t result;
        Log calls;
    };
    const Case cases[] = {
        {Wm::QueryEndSession, 0, 1, {}},
        {Wm::EndSession, 0, 0, {}},
        {Wm::EndSession, 1, 0, {"shell delete"}},
        {Wm::EndSession, 0xFFFFFFFFu, 0, {"shell delete"}},
        {0, 0, 0, {}},
        {15, 0, 0, {}}, // paint
        {16, 0, 0, {}}, // close
        {Wm::User, 0, 0, {}},
        {TrayCallbackMessage + 1, 0, 0, {}},
        {Wm::LButtonDown, 0, 0, {}}, // a mouse message not inside the callback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RecordEvents();
        EXPECT_EQ(area.Send(c.message, c.wParam, 0), c.result);
        EXPECT_EQ(area.log, c.calls);
    }
}

TEST_F(TrayIconTest, MinimiseHidesTheApplicationThenTellsTheOwner) {
    RecordEvents();
    area.onMinimize();
    EXPECT_EQ(area.log, (Log{"show 0", "OnMinimize"}));
    area.log.clear();
    area.onRestore();
    EXPECT_EQ(area.log, (Log{"show 9", "OnRestore"}));
}

TEST_F(TrayIconTest, MinimiseAndRestoreWithoutHandlersOnlyHideAndShow) {
    area.log.clear();
    tray.AppMinimize();
    tray.AppRestore();
    EXPECT_EQ(area.log, (Log{"show 0", "show 9"}));
}

} // namespace
} // namespace tempix
