// Message dialogs: the terminal, scripted answers, and a toolkit's boxes loaded from a library.
#include "platform/MessageDialog.h"

#include <cctype>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tempix {

namespace {

std::string Trimmed(std::string s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.back())) {
        s.pop_back();
    }
    std::size_t b = 0;
    while (b < s.size() && space(s[b])) {
        ++b;
    }
    return s.substr(b);
}

bool IsPositive(std::string answer) {
    answer = Trimmed(std::move(answer));
    for (char& c : answer) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return answer == "y" || answer == "yes" || answer == "ok";
}

const char* IconWord(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Error:
        return " [error]";
    case MessageIcon::Information:
        return " [information]";
    case MessageIcon::None:
        break;
    }
    return "";
}

const char* ButtonsPrompt(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
        return "[Yes/No] ";
    case MessageButtons::OkCancel:
        return "[OK/Cancel] ";
    case MessageButtons::Ok:
        break;
    }
    return "[OK] ";
}

bool NamedDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && *v != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

MessageAnswer PositiveAnswer(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

MessageAnswer NegativeAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::OkCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok; // a box with one button has one answer
}

MessageAnswer ConsoleMessageDialog::Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                                        MessageButtons buttons) {
    // The text goes out byte for byte, line ends included, as the box
    // would show it.
    const std::string prompt = caption + IconWord(icon) + "\n" + text + "\n" + ButtonsPrompt(buttons);
    std::fwrite(prompt.data(), 1, prompt.size(), out_);
    std::fflush(out_);

    std::string answer;
    if (!ReadConsoleLine(in_, answer)) {
        // The answer line never came: end the prompt's line for what follows.
        std::fputc('\n', out_);
        std::fflush(out_);
        return NegativeAnswer(buttons);
    }
    if (::isatty(::fileno(in_)) == 0) {
        // An answer read from a file or a pipe was not echoed: show it, so
        // that what follows starts on a line of its own.
        const std::string echo = answer + "\n";
        std::fwrite(echo.data(), 1, echo.size(), out_);
        std::fflush(out_);
    }
    return IsPositive(answer) ? PositiveAnswer(buttons) : NegativeAnswer(buttons);
}

MessageAnswer ScriptedMessageDialog::Ask(const std::string& text, const std::string& caption,
                                         MessageIcon icon, MessageButtons buttons) {
    Boxes.push_back({text, caption, icon, buttons});
    const bool positive = next_ < script_.size() && script_[next_];
    ++next_;
    return positive ? PositiveAnswer(buttons) : NegativeAnswer(buttons);
}

PluginMessageDialog::~PluginMessageDialog() {
    // The toolkit stays loaded: unloading it under its own exit handlers
    // would crash at program end.
}

bool PluginMessageDialog::Load(const std::string& library) {
    if (!NamedDisplay() || ::access(library.c_str(), R_OK) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // What the toolkit says about a display it cannot reach is no news
        // here: the terminal takes over.
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) {
            ::dup2(quiet, STDERR_FILENO);
        }
        void* h = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto probe = h == nullptr ? nullptr : reinterpret_cast<int (*)()>(::dlsym(h, "TempixMessageProbe"));
        ::_exit(probe != nullptr && probe() == 1 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    handle_ = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        return false;
    }
    ask_ =
        reinterpret_cast<int (*)(const char*, const char*, int, int)>(::dlsym(handle_, "TempixMessageAsk"));
    return ask_ != nullptr;
}

MessageAnswer PluginMessageDialog::Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                                       MessageButtons buttons) {
    if (ask_ == nullptr) {
        return NegativeAnswer(buttons);
    }
    const int answer = ask_(text.c_str(), caption.c_str(), static_cast<int>(icon), static_cast<int>(buttons));
    switch (answer) {
    case static_cast<int>(MessageAnswer::Ok):
        return MessageAnswer::Ok;
    case static_cast<int>(MessageAnswer::Yes):
        return MessageAnswer::Yes;
    case static_cast<int>(MessageAnswer::Cancel):
        return MessageAnswer::Cancel;
    case static_cast<int>(MessageAnswer::No):
        return MessageAnswer::No;
    default:
        return NegativeAnswer(buttons);
    }
}

} // namespace tempix
