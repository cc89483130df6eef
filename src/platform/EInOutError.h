// The input/output error of the log and replay files, carrying errno.
#pragma once

#include <stdexcept>
#include <string>

namespace tempix {

// Raised by a failing write, flush or close of the log file and a failing
// read of the replay file; the only error that crosses modules this way.
class EInOutError : public std::runtime_error {
  public:
    EInOutError(int errorCode, std::string fileName, const std::string& what)
        : std::runtime_error(what), ErrorCode(errorCode), FileName(std::move(fileName)) {}

    int ErrorCode;        // errno of the failing call
    std::string FileName; // the file it concerned
};

// Raises the error of a failed action ("open", "read", "write to", "close")
// on the file name, with the system's text for errno err: Cannot read file
// "name": No such file or directory.
[[noreturn]] void RaiseInOutError(int err, const std::string& name, const char* action);

} // namespace tempix
