// Log file writer: text lines and rows of twenty values, never on one line.
#include "tempix/log/FileWrit.h"

#include <array>
#include <charconv>
#include <system_error>

namespace tempix {

namespace {

constexpr std::uint8_t ValuesPerRow = 20;

void WriteValue(TextFile& file, const TLogTyp& line) {
    // Built on the stack: this runs once per received pulse.
    std::array<char, 64> buf{};
    const auto res = std::to_chars(buf.data(), buf.data() + 3, line.Value);
    auto used = static_cast<std::size_t>(res.ptr - buf.data());
    if (line.Separator.size() <= buf.size() - used) {
        line.Separator.copy(buf.data() + used, line.Separator.size());
        used += line.Separator.size();
        TextWrite(file, std::string_view(buf.data(), used));
    } else {
        TextWrite(file, std::string_view(buf.data(), used));
        TextWrite(file, line.Separator);
    }
}

} // namespace

void LogEntry(TextFile& file, TLogTyp& line) {
    if (line.TextMode) {
        if (!line.LineClosed) {
            TextNewLine(file); // end the open row of values first
        }
        // Prefix and text go out in one write so that a reader never sees
        // a text line without its mark.
        std::string text;
        text.reserve(line.Prefix.size() + line.Text.size());
        text += line.Prefix;
        text += line.Text;
        TextWriteLn(file, text);
        line.LineClosed = true;
        line.RowCount = 1;
        return;
    }
    if (line.RowCount > ValuesPerRow) {
        TextNewLine(file);
        line.RowCount = 1;
    }
    WriteValue(file, line);
    ++line.RowCount;
    line.LineClosed = false;
}

std::string LogCreateProblem(const TextFile& file) {
    if (!file.Clash.Path.empty()) {
        return "The log file \"" + file.Name + "\" is the " + file.Clash.Role + " \"" + file.Clash.Path +
               "\": it is left as it is, and logging is off.";
    }
    if (!file.Unsafe.Link.empty()) {
        return "The log file \"" + file.Name + "\" is not opened: the symbolic link \"" + file.Unsafe.Link +
               "\" in the world-writable folder \"" + file.Unsafe.Folder + "\" belongs to user " +
               std::to_string(file.Unsafe.Owner) +
               ", not to this user, the folder's owner or root, and could point the log at any file. "
               "Logging is off.";
    }
    if (file.Error != 0) {
        return "The log file \"" + file.Name +
               "\" could not be created: " + std::generic_category().message(file.Error) +
               ". Logging is off.";
    }
    return {};
}

} // namespace tempix
