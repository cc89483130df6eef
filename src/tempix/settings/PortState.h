// The serial port's state in the settings record, with the numbers it is stored as.
#pragma once

#include <cstdint>

namespace tempix {

// The numbers are what the settings file, its check value and the log's
// settings block hold. A stored number outside 1 to 4 is kept as it is:
// it names no state and has no text.
enum class TPortState : std::uint8_t {
    Open = 1,           // the port is open
    NotSelected = 2,    // no port selected
    EveryPortInUse = 3, // every port in use
    NotOpened = 4,      // the port could not be opened
};

// The states in which the port is not open, each with its text.
inline constexpr TPortState ClosedPortStates[] = {TPortState::NotSelected, TPortState::EveryPortInUse,
                                                  TPortState::NotOpened};

inline std::uint8_t PortStateNumber(TPortState state) {
    return static_cast<std::uint8_t>(state);
}

} // namespace tempix
