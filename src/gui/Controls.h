// Which widget shows which control of the main window model: one table, rendered in one loop.
#pragma once

#include <array>

#include "tempix/core/Main.h"

namespace tempix {

template <typename T> struct TControlRef {
    const char* Name; // the widget's objectName
    T TPrec1::*Member;
};

inline constexpr std::array<TControlRef<TGroupBox>, 8> GroupBoxes = {{
    {"GroupBox2", &TPrec1::GroupBox2},
    {"GroupBox4", &TPrec1::GroupBox4},
    {"GroupBox7", &TPrec1::GroupBox7},
    {"StateBox", &TPrec1::StateBox},
    {"GroupBox3", &TPrec1::GroupBox3},
    {"RecQual", &TPrec1::RecQual},
    {"GroupBox5", &TPrec1::GroupBox5},
    {"GroupBox1", &TPrec1::GroupBox1},
}};

inline constexpr std::array<TControlRef<TEdit>, 9> Edits = {{
    {"Edit1", &TPrec1::Edit1},
    {"Edit2", &TPrec1::Edit2},
    {"Edit3", &TPrec1::Edit3},
    {"Edit4", &TPrec1::Edit4},
    {"Edit5", &TPrec1::Edit5},
    {"Edit6", &TPrec1::Edit6},
    {"Edit7", &TPrec1::Edit7},
    {"Edit8", &TPrec1::Edit8},
    {"Edit9", &TPrec1::Edit9},
}};

inline constexpr std::array<TControlRef<TLabel>, 24> Labels = {{
    {"Label1", &TPrec1::Label1},   {"Label2", &TPrec1::Label2},   {"Label3", &TPrec1::Label3},
    {"Label4", &TPrec1::Label4},   {"Label5", &TPrec1::Label5},   {"Label6", &TPrec1::Label6},
    {"Label7", &TPrec1::Label7},   {"Label8", &TPrec1::Label8},   {"Label9", &TPrec1::Label9},
    {"Label10", &TPrec1::Label10}, {"Label11", &TPrec1::Label11}, {"Label12", &TPrec1::Label12},
    {"Label14", &TPrec1::Label14}, {"Label15", &TPrec1::Label15}, {"Label16", &TPrec1::Label16},
    {"Label17", &TPrec1::Label17}, {"Label19", &TPrec1::Label19}, {"Label20", &TPrec1::Label20},
    {"Label21", &TPrec1::Label21}, {"ILab1", &TPrec1::ILab1},     {"ILab2", &TPrec1::ILab2},
    {"ILab3", &TPrec1::ILab3},     {"F1Lab", &TPrec1::F1Lab},     {"PressLab", &TPrec1::PressLab},
}};

inline constexpr std::array<TControlRef<TImage>, 3> Images = {{
    {"Image1", &TPrec1::Image1},
    {"Image2", &TPrec1::Image2},
    {"Image3", &TPrec1::Image3},
}};

} // namespace tempix
