// Tests of the hints box: which hint, which wording, the F1 line and the colour of the lines.
#include "tempix/view/Tips.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tempix {

// Only this file compares choices, so its printer lives here.
void PrintTo(const THintChoice& c, std::ostream* out) {
    *out << "hint " << int(c.Hint) << ", class " << int(c.ColorClass);
}

namespace {

constexpr TColor Marker = RGBColour(1, 2, 3); // a colour no class sets

// The line colours compared below come from InitColors, so these tests follow its defaults instead
// of repeating the RGB values.
TColorSet Colors() {
    TColorSet colors;
    InitColors(colors, RGBColour(212, 208, 200));
    return colors;
}

// A good state: port open, level steady at 30, long since the last setting, quality perfect.
TTipState Good() {
    // The baseline for the cases below: at 30 minutes with quality 43 and no rise in level it
    // gives hint 13. SetFailed and DiffTooHigh are not assigned here, so the cases rely on the
    // type itself starting them as false.
    TTipState t;
    t.PortState = TPortState::Open;
    t.Level = 30;
    t.PrevLevel = 30;
    t.LastQuality = 43;
    t.Minutes = 30;
    return t;
}

// The five labels of the box and the memory between calls.
struct THintsBox {
    // ShowHints writes into these labels and keeps the last hint, its repeat count and the last
    // colour class in memory. A test that needs a fresh start must therefore make a new box, while
    // calls on one box build on each other.
    TLabel iLab1, iLab2, iLab3, f1Lab, pressLab;
    THintMemory memory;
    TColorSet colors = Colors();

    std::uint8_t Show(const TTipState& t) {
        return ShowHints(t, memory, iLab1, iLab2, iLab3, f1Lab, pressLab, colors);
    }
    std::vector<std::string> Lines() const { return {iLab1.Caption, iLab2.Caption, iLab3.Caption}; }
    std::vector<std::string> F1Line() const { return {f1Lab.Caption, pressLab.Caption}; }
    // Painting the lines with Marker before a call makes "not touched" distinguishable from "set
    // again to the same colour".
    void MarkColors() { iLab1.FontColor = iLab2.FontColor = iLab3.FontColor = Marker; }
    TColor LineColor() const {
        // The three lines must share one colour. EXPECT is needed here because the ASSERT macros
        // return without a value and do not compile in a function that returns one.
        EXPECT_EQ(iLab1.FontColor, iLab2.FontColor);
        EXPECT_EQ(iLab1.FontColor, iLab3.FontColor);
        return iLab1.FontColor;
    }
};

// The order is that of F1Line(): the key label first, then the label beside it.
const std::vector<std::string> F1Shown = {"F1", "Press for further information"};
const std::vector<std::string> F1Empty = {"", ""};

struct TChoiceCase {
    const char* what;
    TTipState tips;
    THintChoice expected;
};

// Takes a plain function pointer, so only lambdas without captures fit. Each state starts from a
// new Good(), so a case differs from the baseline in just the fields its lambda sets.
TTipState With(void (*change)(TTipState&)) {
    TTipState t = Good();
    change(t);
    return t;
}

// Expected values are {hint, colour class}; class 1 shows as ErrColor, 2 as StateColor, 3 as
// TextColor, and 0 leaves the colour alone. Several rows set more than one condition on purpose,
// to pin which one wins. Others sit on both sides of a limit, so moving a limit in ChooseHint by
// one should break a row here.
const std::vector<TChoiceCase> ChoiceCases = {
    {"no port chosen", With([](TTipState& t) { t.PortState = TPortState::NotSelected; }), {1, 1}},
    {"every port in use", With([](TTipState& t) { t.PortState = TPortState::EveryPortInUse; }), {2, 1}},
    {"port not opened",
     With([](TTipState& t) {
         // Level 0 alone would give hint 3 and a failed setting hint 5; the port state outranks
         // both.
         t.PortState = TPortState::NotOpened;
         t.Level = 0;
         t.SetFailed = true;
     }),
     {2, 1}},
    {"unknown port state", With([](TTipState& t) { t.PortState = TPortState{0}; }), {2, 1}},
    {"no pulses",
     With([](TTipState& t) {
         // No pulses outranks the failed setting, which would give hint 5 by itself.
         t.Level = 0;
         t.PrevLevel = 0;
         t.SetFailed = true;
     }),
     {3, 1}},
    {"level below 20 rising fast",
     With([](TTipState& t) {
         // A rise of 19 is far more than hint 7 needs, but below level 20 the rise does not count.
         t.Level = 19;
         t.PrevLevel = 0;
     }),
     {4, 2}},
    {"level 25 rising by 3",
     With([](TTipState& t) {
         t.Level = 25;
         t.PrevLevel = 22;
     }),
     {4, 2}},
    {"level 29 rising by 4",
     With([](TTipState& t) {
         // One short on both sides: level 29 is not yet 30, and 29 - 25 = 4 is not yet the rise of
         // 5 that gives hint 7.
         t.Level = 29;
         t.PrevLevel = 25;
     }),
     {4, 2}},
    {"level 25 falling",
     With([](TTipState& t) {
         // The change is 25 - 30 = -5. The sign matters: taken as an absolute value, or wrapped in
         // unsigned arithmetic, it would pass for a fast rise and give hint 7.
         t.Level = 25;
         t.PrevLevel = 30;
     }),
     {4, 2}},
    {"level 20 rising by 5",
     With([](TTipState& t) {
         // Both lower limits of hint 7 at once: level 20 and a rise of exactly 5.
         t.Level = 20;
         t.PrevLevel = 15;
     }),
     {7, 0}},
    {"level 25 rising by 7",
     With([](TTipState& t) {
         t.Level = 25;
         t.PrevLevel = 18;
     }),
     {7, 0}},
    {"level 30 rising by 30",
     With([](TTipState& t) {
         // Level stays 30 from the baseline. Minutes = 0 would otherwise give hint 9, so this row
         // shows that a fast rise comes before "just set".
         t.PrevLevel = 0;
         t.Minutes = 0;
     }),
     {7, 0}},
    {"rising fast, setting failed",
     With([](TTipState& t) {
         // The rise of 7 would give hint 7, as in the row with the same levels above; the failed
         // setting takes precedence.
         t.Level = 25;
         t.PrevLevel = 18;
         t.SetFailed = true;
     }),
     {5, 1}},
    {"setting failed", With([](TTipState& t) { t.SetFailed = true; }), {5, 1}},
    {"setting failed, difference too high",
     With([](TTipState& t) { t.SetFailed = t.DiffTooHigh = true; }),
     {5, 1}},
    {"difference too high", With([](TTipState& t) { t.DiffTooHigh = true; }), {6, 1}},
    {"just set",
     With([](TTipState& t) {
         t.Minutes = 0;
         t.LastQuality = 0;
     }),
     {9, 3}},
    {"set 3 minutes ago, level 30 after 29",
     With([](TTipState& t) {
         // Minute 3 is the last one for hint 9, and a rise of 1 is too small for hint 7.
         t.Minutes = 3;
         t.PrevLevel = 29;
     }),
     {9, 3}},
    {"4 minutes, quality 41",
     With([](TTipState& t) {
         // From minute 4 to minute 21 the quality decides between hints 11 and 12, with 41 the
         // lowest value for hint 11.
         t.Minutes = 4;
         t.LastQuality = 41;
     }),
     {11, 3}},
    {"4 minutes, quality 40",
     With([](TTipState& t) {
         t.Minutes = 4;
         t.LastQuality = 40;
     }),
     {12, 3}},
    {"21 minutes, quality 41",
     With([](TTipState& t) {
         t.Minutes = 21;
         t.LastQuality = 41;
     }),
     {11, 3}},
    {"21 minutes, quality 0",
     With([](TTipState& t) {
         t.Minutes = 21;
         t.LastQuality = 0;
     }),
     {12, 3}},
    {"22 minutes, quality 41",
     With([](TTipState& t) {
         // At minute 22 the same quality limit of 41 now separates hint 13 from hint 10.
         t.Minutes = 22;
         t.LastQuality = 41;
     }),
     {13, 3}},
    {"22 minutes, quality 40",
     With([](TTipState& t) {
         t.Minutes = 22;
         t.LastQuality = 40;
     }),
     {10, 3}},
    {"23 minutes, quality 43", With([](TTipState& t) { t.Minutes = 23; }), {13, 3}},
    {"23 minutes, empty history",
     With([](TTipState& t) {
         t.Minutes = 23;
         t.LastQuality = 0;
     }),
     {10, 3}},
    {"24 minutes, quality 42",
     With([](TTipState& t) {
         // From minute 24 on the limit is one higher: 42 still gives hint 13, while 41, enough at
         // minute 22, gives hint 8 in class 2.
         t.Minutes = 24;
         t.LastQuality = 42;
     }),
     {13, 3}},
    {"24 minutes, quality 41",
     With([](TTipState& t) {
         t.Minutes = 24;
         t.LastQuality = 41;
     }),
     {8, 2}},
    {"many minutes, quality 43", With([](TTipState& t) { t.Minutes = 4000000000u; }), {13, 3}},
};

TEST(HintChoice, ByPrecedence) {
    for (const TChoiceCase& c : ChoiceCases) {
        // ChooseHint gets the state alone and no memory, so the cases can run in any order.
        EXPECT_EQ(ChooseHint(c.tips), c.expected) << c.what;
    }
}

// ShowHints shows the chosen hint's first wording and reports its number.
TEST(HintChoice, ShownOnAFreshBox) {
    for (const TChoiceCase& c : ChoiceCases) {
        // A new box per case keeps the repeat count at 0, and with it the first wording, even
        // where neighbouring rows give the same hint.
        THintsBox box;
        EXPECT_EQ(box.Show(c.tips), c.expected.Hint) << c.what;
        EXPECT_EQ(box.memory.LastHint, c.expected.Hint) << c.what;
        EXPECT_EQ(box.memory.RepeatCount, 0) << c.what;
        const THintText* text = FindHintText(c.expected.Hint, 0);
        // Must be an ASSERT, since the next check dereferences the pointer; a failure ends the
        // test and skips the remaining rows.
        ASSERT_NE(text, nullptr) << c.what;
        EXPECT_EQ(box.Lines(), (std::vector<std::string>(text->Lines.begin(), text->Lines.end()))) << c.what;
        // Hint 7 empties the F1 line and hint 9 does not touch it, which on a fresh box looks the
        // same: both labels are empty.
        const bool f1 = c.expected.Hint != 7 && c.expected.Hint != 9;
        EXPECT_EQ(box.F1Line(), f1 ? F1Shown : F1Empty) << c.what;
    }
}

// Every hint has one wording, 3, 4 and 8 two; the system's own spelling stands.
TEST(HintTexts, TableHoldsEveryHint) {
    std::set<std::pair<int, int>> rows;
    for (const THintText& t : HintTexts) {
        // insert reports false for a pair already in the set, so a doubled row fails here with its
        // numbers; the set comparison below could not notice it.
        EXPECT_TRUE(rows.insert({t.Hint, t.Wording}).second) << int(t.Hint) << "/" << int(t.Wording);
    }
    std::set<std::pair<int, int>> expected;
    for (int h = 1; h <= 13; ++h) {
        expected.insert({h, 0});
    }
    expected.insert({{3, 1}, {4, 1}, {8, 1}});
    // Finds missing as well as surplus rows: 13 first wordings and 3 second ones make 16.
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(FindHintText(14, 0), nullptr);
    EXPECT_EQ(FindHintText(9, 1), nullptr);

    EXPECT_EQ(FindHintText(2, 0)->Lines[0], "Problems occured in your choosen");
    EXPECT_EQ(FindHintText(3, 1)->Lines[1], "connection and make shure that");
    EXPECT_EQ(FindHintText(4, 1)->Lines[2], "scale is everytime at it's max.");
    EXPECT_EQ(FindHintText(6, 0)->Lines[1], "time and system time is to high.");
    EXPECT_EQ(FindHintText(11, 0)->Lines[0], "Last syncronisation is some");
    EXPECT_EQ(FindHintText(12, 0)->Lines[2], "signal are a little disturbed.");
    EXPECT_EQ(FindHintText(13, 0)->Lines[2], "will updated after 2 error free minutes.");
    // Unused lines are empty strings, so showing a short hint also wipes the line a longer hint
    // left there.
    EXPECT_EQ(FindHintText(1, 0)->Lines[2], "");
    EXPECT_EQ(FindHintText(10, 0)->Lines[1], "");
}

// Consecutive calls with the same hint: 3 and 4 go A, A, B, B, A, A, ...;
// 8 goes three and three; the others keep their one wording.
TEST(HintWordings, AlternateWhileTheHintStays) {
    struct Case {
        const char* what;
        TTipState tips;
        // One letter per call, A for wording 0 and B for wording 1; the length of the string sets
        // the number of calls.
        std::string wordings;
    };
    const Case cases[] = {
        {"hint 3", With([](TTipState& t) { t.Level = 0; }), "AABBAABBAABB"},
        {"hint 4", With([](TTipState& t) { t.Level = 10; }), "AABBAABBAABB"},
        {"hint 8", With([](TTipState& t) { t.LastQuality = 30; }), "AAABBBAAABBB"},
        {"hint 13", Good(), "AAAAAAAAAAAA"},
    };
    for (const Case& c : cases) {
        THintsBox box;
        std::string seen;
        for (std::size_t call = 0; call < c.wordings.size(); ++call) {
            const std::uint8_t hint = box.Show(c.tips);
            // The first showing counts as 0, so after the twelfth call the count is 11.
            EXPECT_EQ(box.memory.RepeatCount, call) << c.what;
            const THintText* a = FindHintText(hint, 0);
            const THintText* b = FindHintText(hint, 1);
            // Only the first line is compared, so the two wordings of a hint must differ there. b
            // is null for a hint with one wording, and '?' marks a caption that matches neither.
            seen +=
                box.iLab1.Caption == a->Lines[0] ? 'A' : (b && box.iLab1.Caption == b->Lines[0] ? 'B' : '?');
            EXPECT_EQ(box.F1Line(), F1Shown) << c.what;
        }
        EXPECT_EQ(seen, c.wordings) << c.what;
    }
}

// Another hint in between starts the alternation again with the first wording.
TEST(HintWordings, AnotherHintRestartsTheCount) {
    THintsBox box;
    const TTipState noPulses = With([](TTipState& t) { t.Level = 0; });
    // The calls leave counts 0, 1 and 2, and count 2 is the first with the second wording. Had the
    // count run on past the other hint, the last call below would still show that wording.
    for (int i = 0; i < 3; ++i) {
        box.Show(noPulses);
    }
    EXPECT_EQ(box.iLab1.Caption, "No receive! Please check the");
    box.Show(Good());
    EXPECT_EQ(box.memory.RepeatCount, 0);
    box.Show(noPulses);
    EXPECT_EQ(box.memory.RepeatCount, 0);
    EXPECT_EQ(box.iLab1.Caption, "There is no receive on your serial");
}

TEST(HintWordings, ByRepeatCount) {
    struct Case {
        int hint, repeat, wording;
    };
    // Hints 3 and 4 follow (repeat / 2) % 2 and hint 8 follows (repeat / 3) % 2. For example 65535
    // / 2 = 32767 is odd, giving wording 1, while 6 / 3 = 2 is even, giving wording 0. The other
    // hints tested stay at 0 whatever the count.
    const Case cases[] = {{3, 0, 0}, {3, 1, 0}, {3, 2, 1}, {3, 3, 1}, {3, 4, 0}, {4, 65535, 1},
                          {8, 2, 0}, {8, 3, 1}, {8, 5, 1}, {8, 6, 0}, {9, 2, 0}, {13, 7, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(HintWording(static_cast<std::uint8_t>(c.hint), static_cast<std::uint16_t>(c.repeat)),
                  c.wording)
            << c.hint << " after " << c.repeat;
    }
}

// Hint 7 (the level is rising) empties all five labels and leaves the colours.
TEST(HintDisplay, RisingLevelClearsTheBox) {
    THintsBox box;
    // Fills the lines and the F1 labels first; on a fresh box the labels would be empty anyway and
    // the test would prove nothing.
    box.Show(With([](TTipState& t) { t.SetFailed = true; }));
    EXPECT_EQ(box.LineColor(), box.colors.ErrColor);
    box.MarkColors();
    EXPECT_EQ(box.Show(With([](TTipState& t) {
        t.Level = 25;
        t.PrevLevel = 18;
    })),
              7);
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(box.F1Line(), F1Empty);
    EXPECT_EQ(box.LineColor(), Marker);
}

// Hint 9 leaves the F1 line as the hint before it left it.
TEST(HintDisplay, JustSetKeepsTheF1Line) {
    const TTipState justSet = With([](TTipState& t) { t.Minutes = 0; });
    THintsBox box;
    EXPECT_EQ(box.Show(With([](TTipState& t) { t.Minutes = 22; })), 13);
    EXPECT_EQ(box.Show(justSet), 9);
    EXPECT_EQ(box.Lines(),
              (std::vector<std::string>{"Signal quality is good.", "Time has been received.", ""}));
    EXPECT_EQ(box.F1Line(), F1Shown);

    // The level goes from 20 to 30, a rise of 10. Showing justSet again then leaves the F1 line
    // empty, so the same state gives a different F1 line depending on what came before.
    box.Show(With([](TTipState& t) { t.PrevLevel = 20; })); // hint 7 empties it
    EXPECT_EQ(box.Show(justSet), 9);
    EXPECT_EQ(box.F1Line(), F1Empty);
}

// The colour is set when the class changes only; a colour set by hand in
// between (as the view might) shows that no call touched it.
TEST(HintDisplay, ColourSetOnlyWhenTheClassChanges) {
    struct Step {
        TTipState tips;
        TColor expected; // Marker: not set by this call
    };
    const TColorSet c = Colors();
    const TTipState portMissing = With([](TTipState& t) { t.PortState = TPortState::NotSelected; });
    const TTipState portBusy = With([](TTipState& t) { t.PortState = TPortState::EveryPortInUse; });
    const TTipState weak = With([](TTipState& t) { t.Level = 10; });
    const TTipState rising = With([](TTipState& t) {
        t.Level = 25;
        t.PrevLevel = 18;
    });
    const TTipState waiting = With([](TTipState& t) {
        t.Minutes = 22;
        t.LastQuality = 0;
    });
    // All steps run on one box, so the order matters: each expectation depends on the class the
    // step before left in memory.
    const std::vector<Step> steps = {
        {Good(), c.TextColor},                                    // class 3 after the start's 0
        {Good(), Marker},                                         // class 3 again
        {waiting, Marker},                                        // another hint, same class 3
        {portMissing, c.ErrColor},                                // class 1
        {portBusy, Marker},                                       // class 1 again
        {weak, c.StateColor},                                     // class 2
        {rising, Marker},                                         // class 0 changes nothing
        {weak, c.StateColor},                                     // class 2 after class 0: set again
        {With([](TTipState& t) { t.LastQuality = 30; }), Marker}, // hint 8, class 2
    };
    THintsBox box;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Marked anew before each call, so the colour read afterwards tells about this one call
        // and not an earlier one.
        box.MarkColors();
        box.Show(steps[i].tips);
        EXPECT_EQ(box.LineColor(), steps[i].expected) << "step " << i;
    }
}

TEST(HintDisplay, RisingLevelFirstLeavesTheStartColour) {
    THintsBox box;
    box.MarkColors();
    box.Show(With([](TTipState& t) { t.PrevLevel = 0; }));
    EXPECT_EQ(box.LineColor(), Marker);
    // The class stays 0, so the next hint with a class of its own still counts as a change and
    // sets its colour.
    EXPECT_EQ(box.memory.LastColorClass, 0);
}

// A port problem wins over everything else and shows in the error colour.
TEST(HintDisplay, PortProblemInErrorColour) {
    const TTipState others[] = {Good(), With([](TTipState& t) { t.Level = 0; }), With([](TTipState& t) {
                                    t.Level = 25;
                                    t.PrevLevel = 18;
                                    t.DiffTooHigh = true;
                                }),
                                With([](TTipState& t) { t.Minutes = 0; })};
    // Taken by value because the array is const and the port state is overwritten in the copy.
    for (TTipState t : others) {
        t.PortState = TPortState::NotOpened;
        THintsBox box;
        EXPECT_EQ(box.Show(t), 2);
        EXPECT_EQ(box.Lines(), (std::vector<std::string>{"Problems occured in your choosen",
                                                         "serial device. Please have a look in",
                                                         "the preferences of the driver."}));
        EXPECT_EQ(box.LineColor(), box.colors.ErrColor);
        EXPECT_EQ(box.F1Line(), F1Shown);
    }
}

TEST(HintDisplay, ClearAndF1Line) {
    THintsBox box;
    box.Show(Good());
    // ClearHints receives the labels but not the memory, so the stored hint, count and colour
    // class outlive the clearing.
    ClearHints(box.iLab1, box.iLab2, box.iLab3, box.f1Lab, box.pressLab);
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(box.F1Line(), F1Empty);
    ShowF1Line(box.f1Lab, box.pressLab);
    EXPECT_EQ(box.F1Line(), F1Shown);
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"", "", ""}));
}

} // namespace
} // namespace tempix
