// Hints box: the choice of one of thirteen hints, its wording, its F1 line and its colour.
#include "tempix/view/Tips.h"

namespace tempix {

namespace {

constexpr THintChoice Choice(int hint, int colorClass) {
    return {static_cast<std::uint8_t>(hint), static_cast<std::uint8_t>(colorClass)};
}

// The hint mostly stays for minutes: a caption it already has is left as it
// is. Inlined: each tick of the hint timer sets five captions.
[[gnu::always_inline]] inline void SetCaption(TLabel& label, std::string_view text) {
    if (label.Caption != text) {
        label.Caption.assign(text.data(), text.size());
    }
}

void SetLines(TLabel& iLab1, TLabel& iLab2, TLabel& iLab3, const std::array<std::string_view, 3>& lines) {
    SetCaption(iLab1, lines[0]);
    SetCaption(iLab2, lines[1]);
    SetCaption(iLab3, lines[2]);
}

} // namespace

// The texts as the box shows them, their spelling included; hint 7 shows none.
// clang-format off
const std::array<THintText, 16> HintTexts = {{
    { 1, 0, {"Please select the serial device",
             "at Preferences/General.",
             ""}, THintF1::Show},
    { 2, 0, {"Problems occured in your choosen",
             "serial device. Please have a look in",
             "the preferences of the driver."}, THintF1::Show},
    { 3, 0, {"There is no receive on your serial",
             "device. Please check the connection",
             "of the time receiver."}, THintF1::Show},
    { 3, 1, {"No receive! Please check the",
             "connection and make shure that",
             "the LED of the receiver does blink."}, THintF1::Show},
    { 4, 0, {"Very bad receive of the signal.",
             "Can not read time information.",
             "Please change the position !!!"}, THintF1::Show},
    { 4, 1, {"Very bad receive! Change receiver's",
             "position so that signals timing",
             "scale is everytime at it's max."}, THintF1::Show},
    { 5, 0, {"Application could not update received",
             "time. Maybe the driver has not the",
             "permission to change the time."}, THintF1::Show},
    { 6, 0, {"The difference between the received",
             "time and system time is to high.",
             "System time has not been changed."}, THintF1::Show},
    { 7, 0, {"",
             "",
             ""}, THintF1::Clear},
    { 8, 0, {"Receive quality is not really good.",
             "Signal contains a lot of errors.",
             "A better position is recommendable."}, THintF1::Show},
    { 8, 1, {"Signal quality is not really good.",
             "Please make shure that the scales of",
             "histogram are mostly at 100%."}, THintF1::Show},
    { 9, 0, {"Signal quality is good.",
             "Time has been received.",
             ""}, THintF1::Keep},
    {10, 0, {"Read signal. Please wait ...",
             "",
             ""}, THintF1::Show},
    {11, 0, {"Last syncronisation is some",
             "minutes ago. Position is still ok.",
             ""}, THintF1::Show},
    {12, 0, {"Last syncronisation is some",
             "minutes ago. At the moment the",
             "signal are a little disturbed."}, THintF1::Show},
    {13, 0, {"The signal quality of the last",
             "received minute was ok. System time",
             "will updated after 2 error free minutes."}, THintF1::Show},
}};
// clang-format on

THintChoice ChooseHint(const TTipState& tips) {
    const int rise = int(tips.Level) - int(tips.PrevLevel);
    if (tips.PortState != TPortState::Open) {
        return Choice(tips.PortState == TPortState::NotSelected ? 1 : 2, 1);
    }
    if (tips.Level == 0) {
        return Choice(3, 1);
    }
    if (tips.Level < 20 || (rise < 5 && tips.Level < 30)) {
        return Choice(4, 2);
    }
    if (tips.SetFailed || tips.DiffTooHigh) {
        return Choice(tips.SetFailed ? 5 : 6, 1);
    }
    if (rise > 4) {
        return Choice(7, 0);
    }
    const bool good = tips.LastQuality > 40;
    if (tips.Minutes < 4) {
        return Choice(9, 3);
    }
    if (tips.Minutes <= 21) {
        return Choice(good ? 11 : 12, 3);
    }
    if (tips.Minutes <= 23) {
        return Choice(good ? 13 : 10, 3);
    }
    // From 24 minutes on the quality must be nearly perfect to promise a setting.
    return tips.LastQuality > 41 ? Choice(13, 3) : Choice(8, 2);
}

std::uint8_t HintWording(std::uint8_t hint, std::uint16_t repeatCount) {
    switch (hint) {
    case 3:
    case 4:
        return static_cast<std::uint8_t>(repeatCount % 4 / 2);
    case 8:
        return static_cast<std::uint8_t>(repeatCount % 6 / 3);
    default:
        return 0;
    }
}

const THintText* FindHintText(std::uint8_t hint, std::uint8_t wording) {
    for (const THintText& text : HintTexts) {
        if (text.Hint == hint && text.Wording == wording) {
            return &text;
        }
    }
    return nullptr;
}

std::uint8_t ShowHints(const TTipState& tips, THintMemory& memory, TLabel& iLab1, TLabel& iLab2,
                       TLabel& iLab3, TLabel& f1Lab, TLabel& pressLab, const TColorSet& colors) {
    const THintChoice choice = ChooseHint(tips);
    if (choice.Hint == memory.LastHint) {
        ++memory.RepeatCount;
    } else {
        memory.RepeatCount = 0;
        memory.LastHint = choice.Hint;
    }

    const THintText* text = FindHintText(choice.Hint, HintWording(choice.Hint, memory.RepeatCount));
    switch (text->F1) {
    case THintF1::Clear:
        ClearHints(iLab1, iLab2, iLab3, f1Lab, pressLab);
        break;
    case THintF1::Show:
        SetLines(iLab1, iLab2, iLab3, text->Lines);
        ShowF1Line(f1Lab, pressLab);
        break;
    case THintF1::Keep:
        SetLines(iLab1, iLab2, iLab3, text->Lines);
        break;
    }

    if (choice.ColorClass != memory.LastColorClass) {
        const TColor classColors[] = {0, colors.ErrColor, colors.StateColor, colors.TextColor};
        if (choice.ColorClass != 0) {
            for (TLabel* label : {&iLab1, &iLab2, &iLab3}) {
                label->FontColor = classColors[choice.ColorClass];
            }
        }
        memory.LastColorClass = choice.ColorClass;
    }
    return choice.Hint;
}

void ClearHints(TLabel& iLab1, TLabel& iLab2, TLabel& iLab3, TLabel& f1Lab, TLabel& pressLab) {
    for (TLabel* label : {&iLab1, &iLab2, &iLab3, &f1Lab, &pressLab}) {
        label->Caption.clear();
    }
}

void ShowF1Line(TLabel& f1Lab, TLabel& pressLab) {
    SetCaption(f1Lab, "F1");
    SetCaption(pressLab, "Press for further information");
}

} // namespace tempix
