// Date and time texts in the chosen formats.
#include "tempix/log/StrFkt.h"

#include <array>

namespace tempix {

namespace {

// Month names are English whatever the format.
constexpr std::array<const char*, 12> MonthNames = {"January",   "February", "March",    "April",
                                                    "May",       "June",     "July",     "August",
                                                    "September", "October",  "November", "December"};

std::uint8_t Low8(std::uint16_t v) {
    return static_cast<std::uint8_t>(v);
}

} // namespace

std::string TwoDigit(std::uint8_t n) {
    std::string text;
    if (n < 10) {
        text += '0';
    }
    text += std::to_string(n);
    return text;
}

std::string YearText(std::int32_t year, bool twoDigit) {
    if (twoDigit) {
        return TwoDigit(static_cast<std::uint8_t>(year % 100));
    }
    if (year >= 2000 && year <= 2100) {
        return std::to_string(year);
    }
    // A two-digit year (or one of another century) is read as 20yy.
    return std::to_string(2000 + year % 100);
}

std::string MonthName(std::uint8_t month) {
    // Callers pass valid months only; anything else gives no name rather
    // than a read past the table.
    if (month < 1 || month > 12) {
        return {};
    }
    return MonthNames[month - 1];
}

std::string FormatTime(const SYSTEMTIME& t, std::uint8_t format) {
    std::uint8_t hour = Low8(t.Hour);
    const char* suffix = nullptr;
    if (format == 2 || format == 3) {
        // Hours 0 to 12 stay as they are and count as AM; only 13 to 23 turn
        // into PM hours.
        if (hour > 12) {
            hour = static_cast<std::uint8_t>(hour - 12);
            suffix = " PM";
        } else {
            suffix = " AM";
        }
    }
    std::string text = TwoDigit(hour);
    text += ':';
    text += TwoDigit(Low8(t.Minute));
    if (format != 1 && format != 3) {
        text += ':';
        text += TwoDigit(Low8(t.Second));
    }
    if (suffix != nullptr) {
        text += suffix;
    }
    return text;
}

std::string FormatDate(const SYSTEMTIME& t, std::uint8_t format) {
    const std::string dd = TwoDigit(Low8(t.Day));
    const std::string mm = TwoDigit(Low8(t.Month));
    const std::int32_t year = t.Year;
    switch (format) {
    case 1:
        return dd + "/" + mm + "/" + YearText(year, false);
    case 2:
        return dd + "." + mm + "." + YearText(year, true);
    case 3:
        return dd + "." + mm + "." + YearText(year, false);
    case 4:
        return YearText(year, false) + "-" + mm + "-" + dd;
    case 5:
        return dd + " " + MonthName(Low8(t.Month)) + " " + YearText(year, false);
    case 6:
        return MonthName(Low8(t.Month)) + " " + dd + ", " + YearText(year, false);
    default:
        return dd + "/" + mm + "/" + YearText(year, true);
    }
}

} // namespace tempix
