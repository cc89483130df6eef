// Shell, message box and disk space through the Win32 calls.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/Win32Platform.h"

namespace tempix {

// Answers questions about files and drives, shows message boxes and starts other programs, turning
// each Win32 result into the program's own types. The calls share no state. Failures come back as
// false, -1, an empty text or the cautious answer, and Win32ErrorText supplies the wording where a
// caller wants a reason.
bool Win32Shell::FileExists(const std::string& path) {
    // Like the runtime's FileExists: anything but a folder counts.
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32Shell::OpenDocument(const std::string& path) {
    // Above 32 is success; the smaller values are errors.
    const auto r = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
}

void Win32MessageBox::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
    UINT style = MB_OK;
    if (icon == MessageIcon::Error) {
        style |= MB_ICONERROR;
    } else if (icon == MessageIcon::Information) {
        style |= MB_ICONINFORMATION;
    }
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), style);
}

// Blocks until the box is answered. Buttons other than YesNo and OkCancel give a plain OK box.
MessageAnswer Win32MessageDialog::Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                                      MessageButtons buttons) {
    UINT style = buttons == MessageButtons::YesNo      ? MB_YESNO
                 : buttons == MessageButtons::OkCancel ? MB_OKCANCEL
                                                       : MB_OK;
    if (icon == MessageIcon::Error) {
        style |= MB_ICONERROR;
    } else if (icon == MessageIcon::Information) {
        style |= MB_ICONINFORMATION;
    }
    switch (MessageBoxA(nullptr, text.c_str(), caption.c_str(), style)) {
    case IDYES:
        return MessageAnswer::Yes;
    case IDNO:
        return MessageAnswer::No;
    case IDOK:
        return MessageAnswer::Ok;
    default:
        // Closed, or no box could be shown: the careful answer.
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Cancel;
    }
}

// Returns once the started program has ended, or at once when there is no process to wait for. The
// error text is set only when the result is false.
bool Win32ShellVerbs::Execute(const std::string& verb, const std::string& file, std::string& error) {
    SHELLEXECUTEINFOA run{};
    run.cbSize = sizeof run;
    // NOCLOSEPROCESS asks for the process handle, which is waited on and closed below. NO_UI keeps
    // the system from showing its own error box, as the caller gets the text.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = verb.c_str();
    run.lpFile = file.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&run)) {
        error = "\"" + verb + "\" on " + file + ": " + Win32ErrorText(GetLastError());
        return false;
    }
    if (run.hProcess == nullptr) {
        return true; // handed to a program already running
    }
    // No time limit: the calling thread stands still for as long as the program runs.
    WaitForSingleObject(run.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(run.hProcess, &code);
    CloseHandle(run.hProcess);
    if (code != 0) {
        error = "the installer ended with exit code " + std::to_string(code);
        return false;
    }
    return true;
}

std::string Win32ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path too long for the buffer is cut and reported as MAX_PATH, so that value counts as
    // failure and not as a usable path.
    if (n == 0 || n >= MAX_PATH) {
        return {};
    }
    std::string s(path, n);
    const std::size_t slash = s.find_last_of("\\/");
    // The result has no trailing slash: "C:\Tools\a.exe" gives "C:\Tools".
    return slash == std::string::npos ? std::string() : s.substr(0, slash);
}

// Drives count from 1 for A, so 3 asks about "C:\". A number outside 1 to 26 or a failed query
// gives -1.
std::int64_t Win32DiskSpace::FreeBytes(int drive) {
    if (drive < 1 || drive > 26) {
        return -1;
    }
    const char root[] = {static_cast<char>('A' + drive - 1), ':', '\\', '\0'};
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) {
        return -1;
    }
    // Capped at the largest signed value, since a greater count would turn negative in the cast
    // and could pass for the -1 of a failure.
    const unsigned long long most = 0x7fffffffffffffffULL;
    return static_cast<std::int64_t>(available.QuadPart > most ? most : available.QuadPart);
}

std::string Win32ErrorText(unsigned long code) {
    char text[256] = {};
    // Inserts are ignored because no arguments are passed to fill placeholders such as %1 in the
    // system's texts.
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    // A code the system has no text for still gives something to show: 12345 could become "error
    // 12345".
    return s.empty() ? "error " + std::to_string(code) : s;
}

} // namespace tempix
