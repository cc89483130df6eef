// Command line: -NoReg, -PSet and -ReFile applied to a work copy of the settings.
#include "tempix/core/ParamFkt.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "tempix/core/ParamText.h"

namespace tempix {

namespace {

// Only this many parameters are looked at: the count was kept in 8 bits.
// Taking it modulo 256 instead would drop every option of a command line of
// exactly 256 parameters, so the count is capped rather than wrapped.
constexpr std::size_t MaxParams = 255;

struct FieldNumber {
    std::int32_t Value = 0;
    bool Valid = false; // the whole field is a number
};

// A field is a plain run of decimal digits; no sign, no blanks. A foreign
// character ends the number and makes the field invalid, an empty field is
// invalid and 0, and a number beyond the 32-bit range stops at the largest
// value and is invalid as well.
FieldNumber FieldToNumber(std::string_view field) {
    constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
    FieldNumber result;
    std::size_t i = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') {
            return result;
        }
        const std::int32_t digit = c - '0';
        if (result.Value > (Max - digit) / 10) {
            result.Value = Max;
            return result;
        }
        result.Value = result.Value * 10 + digit;
    }
    result.Valid = !field.empty();
    return result;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

} // namespace

bool ParseCommandLine(TOptRec& work, const std::vector<std::string>& params) {
    bool useRegistry = true;
    const std::size_t count = std::min(params.size(), MaxParams);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& param = params[i];
        if (param == "-NoReg") {
            useRegistry = false;
        }
        if (StartsWith(param, "-PSet")) {
            ParsePSet(param, work);
        }
        if (StartsWith(param, "-ReFile")) {
            // The file itself is chosen in the open dialog during start-up.
            work.Replay.Active = true;
        }
    }
    return useRegistry;
}

void ParsePSet(const std::string& param, TOptRec& work) {
    // Fields are taken out between commas, one at a time; a field that no
    // comma closes reads as empty, and only the sixth runs to the end.
    std::string s = param;
    ExtractField(s, '-', ','); // the option's own name
    s.erase(0, 1);             // now s starts with the comma before field 1

    auto nextField = [&s]() {
        std::string field = ExtractField(s, ',', ',');
        s.erase(0, 1);
        return field;
    };

    const FieldNumber port = FieldToNumber(nextField());
    work.ComPort = static_cast<std::uint8_t>(static_cast<std::uint32_t>(port.Value) & 0xFFu);
    if (port.Valid) {
        work.State = TPortState::Open; // a later -PSet never clears it again
    }

    work.Baud = FieldToNumber(nextField()).Value;

    const FieldNumber popUp = FieldToNumber(nextField());
    work.MsgPopUp = popUp.Value;
    if (popUp.Valid) {
        work.AllowPopUp = true;
    }

    // The log file is created (or emptied) now, as the test that it can be
    // written; the log itself is opened when the settings come into force.
    const std::string logPath = nextField();
    const bool created = TextCreate(work.Log.LogFile, logPath);
    if (created && !logPath.empty()) {
        work.Log.Active = true;
        work.Log.FileName = logPath;
        TextClose(work.Log.LogFile);
    } else {
        if (created) {
            TextClose(work.Log.LogFile); // cannot happen: an empty name fails
        }
        work.Log.Active = false;
    }

    // Field 5 is taken out but decides nothing: OneSync is whatever follows
    // the comma that ends it, when that is exactly "1".
    ExtractField(s, ',', ',');
    s.erase(0, std::min<std::size_t>(2, s.size()));
    work.OneSync = s == "1";
}

} // namespace tempix
