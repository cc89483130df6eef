// Shell, message box and disk space through the Win32 calls.
#include <windows.h>

#include <shellapi.h>

#include "platform/win32/Win32Platform.h"

namespace tempix {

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

std::int64_t Win32DiskSpace::FreeBytes(int drive) {
    if (drive < 1 || drive > 26) {
        return -1;
    }
    const char root[] = {static_cast<char>('A' + drive - 1), ':', '\\', '\0'};
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) {
        return -1;
    }
    const unsigned long long most = 0x7fffffffffffffffULL;
    return static_cast<std::int64_t>(available.QuadPart > most ? most : available.QuadPart);
}

std::string Win32ErrorText(unsigned long code) {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) {
        s.pop_back();
    }
    return s.empty() ? "error " + std::to_string(code) : s;
}

} // namespace tempix
