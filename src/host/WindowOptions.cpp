// What the window programs (tempix, tempix.exe) take from the command line, and their single instance.
#include "host/WindowOptions.h"

#include <cstdio>
#include <cstring>

#include "host/GuiOptions.h"
#include "platform/Dialogs.h"
#include "platform/EInOutError.h"
#include "platform/InstanceLock.h"
#include "tempix/core/About.h"

namespace tempix {

namespace {

// Covers what a window program settles around its run: reading options, claiming the single
// instance, and wording a poll failure. TakeWindowOptions and TakeInstance both decide whether to
// go on, the first by an empty optional, the second by 0.
constexpr const char* AlreadyRunning = "Orvik Skyvane already running";
constexpr const char* ClockError = "Orvik Clock Error";

} // namespace

std::optional<int> TakeWindowOptions(const std::vector<std::string>& args, THostOptions& options) {
    std::string error;
    if (!ParseGuiOptions(args, options, error)) {
        std::fprintf(stderr, "tempix: %s (see tempix --help)\n", error.c_str());
        return 2;
    }
    // Reached only after a successful parse, so --help beside a wrong option still ends with 2.
    if (options.Help) {
        std::fputs(GuiUsage, stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("tempix %s\n%s\n%s\n", ProductVersion, LicenseLine, WarrantyLines);
        return 0;
    }
    return std::nullopt;
}

// error must not be null: rethrowing is how its type is found, and a null pointer cannot be
// rethrown.
std::string PollStoppedText(std::exception_ptr error) {
    std::string why;
    try {
        std::rethrow_exception(error);
    } catch (const EInOutError& e) {
        why = "\"" + e.FileName + "\": " + std::strerror(e.ErrorCode);
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unknown error";
    }
    return "The poll stopped: " + why;
}

int TakeInstance(InstanceLock& lock, UserMessageBox& messages) {
    if (lock.Acquire()) {
        return 0;
    }
    // An empty Problem after a failed Acquire is taken to mean that another instance holds the
    // lock.
    if (!lock.Problem().empty()) {
        messages.Show(lock.Problem(), ClockError, MessageIcon::Error);
        return 1;
    }
    messages.Show(AlreadyRunning, ClockError, MessageIcon::None);
    return 255;
}

} // namespace tempix
