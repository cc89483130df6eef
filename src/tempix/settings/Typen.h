// The shared records: settings, log state and replay state, with their tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/TextFile.h"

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
    std::uint8_t EndOfFile = 0;
    std::uint8_t Active = 0;
    std::string FileName;
    std::uint32_t NextTick = 0; // tick count at which the next value falls due
    std::uint8_t BadFormat = 0;
};

// The settings record with the run-time state that travels with it.
struct TOptRec {
    std::uint8_t State = 0;   // 1 open, 2 not selected, 3 every port in use, 4 could not be opened
    std::uint8_t ComPort = 0; // 1..20
    std::int32_t Baud = 0;
    std::uint32_t PortHandle = 0; // valid only while State is 1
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

// Texts of port states 2, 3 and 4.
inline const char* PortStateText(std::uint8_t state) {
    switch (state) {
    case 2: return "Not Selected";
    case 3: return "Every Port in Use";
    case 4: return "Could not be opened";
    default: return "";
    }
}

// The help start page before the install path is known.
inline constexpr const char* DefaultHelpFile = "HTML\\index.htm";

} // namespace tempix
