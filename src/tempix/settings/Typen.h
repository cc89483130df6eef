// The shared records: settings, log state and replay state, with their tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/TextFile.h"
#include "tempix/settings/PortState.h"

namespace tempix {

// Line state of the log.
struct TLogTyp {
    std::uint8_t Value = 0;    // the byte to write as the next value entry
    std::uint8_t RowCount = 0; // 1-based position of the next value in its row
    bool TextMode = false;     // the next entry is a text line
    bool LineClosed = false;   // the last output ended a line
    std::string Prefix;        // put before every text line: "* "
    std::string Text;          // the next text line
    std::string Separator;     // written after every value: ","
};

// The log as a whole.
struct Tlog {
    TLogTyp Line;
    std::string FileName;
    TextFile LogFile; // open only in the live record
    bool Active = false;
};

// Replay state; never stored.
struct TReadFile {
    bool EndOfFile = false;
    bool Active = false;
    std::string FileName;
    std::uint32_t NextTick = 0; // tick count at which the next value falls due
    bool BadFormat = false;
};

// The settings record with the run-time state that travels with it.
struct TOptRec {
    TPortState State{};       // zeroed until SetDefaults
    std::uint8_t ComPort = 0; // 1..20
    std::int32_t Baud = 0;
    std::uint32_t PortHandle = 0; // valid only while State is Open
    std::int32_t MsgPopUp = 0;    // minutes
    std::int32_t PopUpCount = 0;  // minutes
    bool AllowPopUp = false;
    Tlog Log;
    TReadFile Replay;
    bool OneSync = false;
    bool AllowDiff = false;
    std::int32_t Diff = 0; // minutes
    std::uint8_t DateFormat = 0;
    std::uint8_t TimeFormat = 0;
    bool NormCheck = false;
    std::string Version;
    bool Accepted = false;
};

inline constexpr std::array<const char*, 20> PortNames = {
    "COM1",  "COM2",  "COM3",  "COM4",  "COM5",  "COM6",  "COM7",  "COM8",  "COM9",  "COM10",
    "COM11", "COM12", "COM13", "COM14", "COM15", "COM16", "COM17", "COM18", "COM19", "COM20"};

// Texts of the states of a port that is not open; none for the others.
inline const char* PortStateText(TPortState state) {
    switch (state) {
    case TPortState::NotSelected:
        return "Not Selected";
    case TPortState::EveryPortInUse:
        return "Every Port in Use";
    case TPortState::NotOpened:
        return "Could not be opened";
    default:
        return "";
    }
}

// The help start page before the install path is known.
inline constexpr const char* DefaultHelpFile = "HTML\\index.htm";

} // namespace tempix
