// The simulated run as a log file in the driver's own format, for replay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimSignal.h"

namespace tempix {

// Rows of the driver's log: text lines "* " + text, and values, each the
// decimal byte followed by ",", twenty to a row; CR LF line ends. Appends to
// a string so that the caller decides when to write (a year of pulses is
// written in large blocks).
class TLogRows {
  public:
    explicit TLogRows(std::string& out) : out_(out) {}
    void Text(const std::string& text);
    void Value(std::uint8_t value);
    // Ends an open row of values.
    void Finish();

  private:
    std::string& out_;
    unsigned rowCount_ = 0; // values in the open row
};

struct TSimLogStats {
    std::uint64_t Values = 0;
    std::uint64_t Bytes = 0;
};

// Writes the header lines and every character of the run to path. The file
// is written under path + ".part" and renamed when complete, so an existing
// file is replaced only by a whole recording. False with the reason in error.
bool WriteSimLog(const TSimOptions& options, const std::vector<std::string>& header, const std::string& path,
                 TSimLogStats& stats, std::string& error);

} // namespace tempix
