// Hints box: its input, its memory between ticks, and the choice and display of the hints.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tempix/settings/PortState.h"
#include "tempix/view/Controls.h"
#include "tempix/view/ShowImag.h"

namespace tempix {

struct TTipState {
    TPortState PortState{};
    std::uint8_t Level = 0;
    std::uint8_t PrevLevel = 0;
    std::uint8_t LastQuality = 0;
    std::uint32_t Minutes = 0; // minute markers since the clock was last set
    bool SetFailed = false;
    bool DiffTooHigh = false;
};

// What the hints box remembers between calls; all zero at program start.
struct THintMemory {
    std::uint8_t LastHint = 0;
    std::uint16_t RepeatCount = 0; // consecutive earlier calls that chose LastHint
    std::uint8_t LastColorClass = 0;
};

// Colour classes of the hint lines: 0 leaves the colour, 1 ErrColor,
// 2 StateColor, 3 TextColor.
struct THintChoice {
    std::uint8_t Hint = 0; // 1..13
    std::uint8_t ColorClass = 0;
    friend bool operator==(const THintChoice&, const THintChoice&) = default;
};

// What a hint does with the "F1" line.
enum class THintF1 : std::uint8_t { Show, Keep, Clear };

// One wording of a hint. Hints 3 and 4 have two wordings that change every
// two calls, hint 8 two that change every three.
struct THintText {
    std::uint8_t Hint = 0;
    std::uint8_t Wording = 0; // 0 first, 1 second
    std::array<std::string_view, 3> Lines;
    THintF1 F1 = THintF1::Show;
};

extern const std::array<THintText, 16> HintTexts;

// Which hint the state calls for, by fixed precedence.
THintChoice ChooseHint(const TTipState& tips);
// Which wording hint h shows after repeatCount earlier calls chose it.
std::uint8_t HintWording(std::uint8_t hint, std::uint16_t repeatCount);
// The table row of hint h in that wording, nullptr for an unknown hint.
const THintText* FindHintText(std::uint8_t hint, std::uint8_t wording);

// Chooses, shows and colours a hint; returns its number.
std::uint8_t ShowHints(const TTipState& tips, THintMemory& memory, TLabel& iLab1, TLabel& iLab2,
                       TLabel& iLab3, TLabel& f1Lab, TLabel& pressLab, const TColorSet& colors);
// Empties all five texts.
void ClearHints(TLabel& iLab1, TLabel& iLab2, TLabel& iLab3, TLabel& f1Lab, TLabel& pressLab);
// "F1" and "Press for further information".
void ShowF1Line(TLabel& f1Lab, TLabel& pressLab);

} // namespace tempix
