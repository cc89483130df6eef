// Test helper: the values of a recording in the driver's log format, and the true minute of each real marker.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tempix/decode/RobustFrame.h"

namespace tempix::test {

// Every value of the file, text lines skipped.
inline std::vector<std::uint8_t> ReadRecordingValues(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '*') {
            continue;
        }
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ',')) {
            if (!field.empty() && field != "\r") {
                values.push_back(static_cast<std::uint8_t>(std::stoi(field)));
            }
        }
    }
    return values;
}

// A markers file (byte_index,utc): the index of each real marker and the
// UTC minute that begins there.
inline std::map<std::size_t, TMinuteNo> ReadMarkers(const std::string& path) {
    std::ifstream in(path);
    std::map<std::size_t, TMinuteNo> markers;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        TCivilMinute t;
        t.Year = std::stoi(line.substr(comma + 1, 4));
        t.Month = std::stoi(line.substr(comma + 6, 2));
        t.Day = std::stoi(line.substr(comma + 9, 2));
        t.Hour = std::stoi(line.substr(comma + 12, 2));
        t.Minute = std::stoi(line.substr(comma + 15, 2));
        markers[std::stoul(line.substr(0, comma))] = MinuteNoOf(t);
    }
    return markers;
}

} // namespace tempix::test
