// Moments in UTC written the way the command lines take them.
#include "platform/UtcText.h"

#include <cstdio>

#include "platform/SystemClock.h"

namespace tempix {

namespace {

// count decimal digits at pos, or -1.
int Digits(const std::string& s, std::size_t pos, std::size_t count) {
    int v = 0;
    for (std::size_t k = pos; k < pos + count; ++k) {
        if (k >= s.size() || s[k] < '0' || s[k] > '9') {
            return -1;
        }
        v = v * 10 + (s[k] - '0');
    }
    return v;
}

} // namespace

bool ParseUtcText(const std::string& text, std::int64_t& epochMs) {
    const bool seconds = text.size() == 20;
    if ((text.size() != 17 && !seconds) || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text.back() != 'Z' || (seconds && text[16] != ':')) {
        return false;
    }
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    const int second = seconds ? Digits(text, 17, 2) : 0;
    // Digits gives -1 for anything but digits.
    if (year < 1970 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    const auto field = [](int v) { return static_cast<std::uint16_t>(v); };
    SYSTEMTIME t;
    t.Year = field(year);
    t.Month = field(month);
    t.Day = field(day);
    t.Hour = field(hour);
    t.Minute = field(minute);
    t.Second = field(second);
    if (!IsValidTime(t)) {
        return false;
    }
    epochMs = UtcToEpochMs(t);
    return true;
}

std::string FormatUtcText(std::int64_t epochMs) {
    const SYSTEMTIME t = EpochMsToUtc(epochMs);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", unsigned{t.Year}, unsigned{t.Month},
                  unsigned{t.Day}, unsigned{t.Hour}, unsigned{t.Minute}, unsigned{t.Second});
    return buf;
}

} // namespace tempix
