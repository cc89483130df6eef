// The system registry under HKEY_LOCAL_MACHINE through the Win32 registry calls.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

namespace tempix {

namespace {

// Reads and writes the values of one open key at a time, held in key_ as a plain pointer so that
// the header needs no windows.h. OpenKey has to succeed before the other calls can do anything:
// with no key open they return false or an empty list. The key stays open until CloseKey, the next
// OpenKey or the destructor.
HKEY Key(void* k) {
    return static_cast<HKEY>(k);
}

} // namespace

Win32Registry::~Win32Registry() {
    CloseKey();
}

// The previous key is closed first, so a failed open leaves no key open rather than the old one.
// With create set, a key that already exists is simply opened.
bool Win32Registry::OpenKey(const std::string& key, bool create) {
    CloseKey();
    const std::string path = TrimKey(key);
    HKEY k = nullptr;
    const LONG r = create ? RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &k, nullptr)
                          : RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &k);
    if (r != ERROR_SUCCESS) {
        return false;
    }
    key_ = k;
    return true;
}

// Returns false when nothing was open. The handle is forgotten even if closing fails, so it is not
// closed twice.
bool Win32Registry::CloseKey() {
    if (key_ == nullptr) {
        return false;
    }
    const bool ok = RegCloseKey(Key(key_)) == ERROR_SUCCESS;
    key_ = nullptr;
    return ok;
}

bool Win32Registry::ReadInteger(const std::string& name, std::int32_t& value) {
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    // The value must be a DWORD of full size; otherwise the caller's variable keeps what it held.
    if (key_ == nullptr ||
        RegQueryValueExA(Key(key_), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data) {
        return false;
    }
    value = static_cast<std::int32_t>(data);
    return true;
}

bool Win32Registry::ReadString(const std::string& name, std::string& value) {
    value.clear();
    if (key_ == nullptr) {
        return false;
    }
    DWORD type = 0;
    DWORD size = 0;
    LONG r = RegQueryValueExA(Key(key_), name.c_str(), nullptr, &type, nullptr, &size);
    // A value that does not exist reads as an empty text and counts as success; a missing key or a
    // value of another type is a failure.
    if (r == ERROR_FILE_NOT_FOUND) {
        return true;
    }
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return false;
    }
    // The first call gave only the size in bytes. If the value has grown since, the second call
    // fails and so does the read.
    std::string text(size, '\0');
    r = RegQueryValueExA(Key(key_), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size);
    if (r != ERROR_SUCCESS) {
        return false;
    }
    text.resize(size);
    // Stored with its terminator, or without one by another program.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    value = text;
    return true;
}

bool Win32Registry::WriteInteger(const std::string& name, std::int32_t value) {
    // Negative numbers keep their bit pattern: -1 is stored as 0xFFFFFFFF, and ReadInteger casts
    // it back to -1.
    const DWORD data = static_cast<DWORD>(value);
    return key_ != nullptr &&
           RegSetValueExA(Key(key_), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof data) == ERROR_SUCCESS;
}

bool Win32Registry::WriteString(const std::string& name, const std::string& value) {
    // A REG_SZ text ends at its first NUL, so a text with one inside is refused rather than stored
    // to be cut short by its readers.
    if (key_ == nullptr || value.find('\0') != std::string::npos) {
        return false;
    }
    // The size counts the terminator: "abc" is stored as 4 bytes.
    return RegSetValueExA(Key(key_), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

std::vector<std::string> Win32Registry::GetValueNames() {
    std::vector<std::string> names;
    if (key_ == nullptr) {
        return names;
    }
    for (DWORD i = 0;; ++i) {
        char name[16384];
        // Set again on each pass, because the call replaces the buffer size with the length of the
        // name it found.
        DWORD size = sizeof name;
        if (RegEnumValueA(Key(key_), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, size);
    }
    return names;
}

} // namespace tempix
