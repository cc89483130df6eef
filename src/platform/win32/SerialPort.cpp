// The receiver's serial port through the Win32 communications calls.
#include <windows.h>

#include "platform/win32/Win32Platform.h"

namespace tempix {

namespace {

// Kernel handles are 32-bit values sign-extended to 64 bits, so they go
// through the settings' 32-bit PortHandle and come back whole.
std::uint32_t ToHandleValue(HANDLE h) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h));
}

HANDLE FromHandleValue(std::uint32_t v) {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(static_cast<std::int32_t>(v)));
}

// "COM1".."COM9" open under their plain names; from COM10 on only the
// device namespace form "\\.\COM10" reaches the port.
std::string DeviceName(const std::string& name) {
    return name.size() > 4 ? "\\\\.\\" + name : name;
}

HANDLE OpenExclusive(const std::string& name) {
    return CreateFileA(DeviceName(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_FLAG_WRITE_THROUGH, nullptr);
}

} // namespace

bool Win32SerialPort::PortExists(const std::string& name) {
    HANDLE h = OpenExclusive(name);
    if (h == INVALID_HANDLE_VALUE) {
        lastError_ = name + ": " + Win32ErrorText(GetLastError());
        return false;
    }
    CloseHandle(h);
    return true;
}

void Win32SerialPort::OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud,
                               std::uint8_t& failed, bool raiseDtr) {
    failed = 1;
    lastError_.clear();
    if (!PortExists(name)) {
        return;
    }
    HANDLE h = OpenExclusive(name);
    if (h == INVALID_HANDLE_VALUE) {
        lastError_ = name + ": " + Win32ErrorText(GetLastError());
        return;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(h, &dcb);
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    // The whole flag word: DTR raised and RTS low (or the other way round),
    // no flow control, no parity check, no replacement or stripping, no
    // abort on error; fBinary clear as well.
    dcb.fBinary = 0;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = raiseDtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = raiseDtr ? RTS_CONTROL_DISABLE : RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = 0;
    if (!SetCommState(h, &dcb)) {
        lastError_ = name + ": the port refuses " + std::to_string(baud) +
                     " baud 8N1: " + Win32ErrorText(GetLastError());
        // A refused port is treated as closed by the callers: let it go.
        CloseHandle(h);
        return;
    }
    DCB back{};
    back.DCBlength = sizeof back;
    reportedBaud_ = GetCommState(h, &back) ? back.BaudRate : 0;
    SetupComm(h, 1, 1);
    handle = ToHandleValue(h);
    failed = 0;
}

void Win32SerialPort::ClosePort(std::uint32_t handle) {
    CloseHandle(FromHandleValue(handle));
}

std::uint32_t Win32SerialPort::BytesWaiting(std::uint32_t handle) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(FromHandleValue(handle), &errors, &status)) {
        return 0;
    }
    return status.cbInQue;
}

std::uint8_t Win32SerialPort::ReadPortByte(std::uint32_t handle) {
    unsigned char byte = 0;
    DWORD read = 0;
    ReadFile(FromHandleValue(handle), &byte, 1, &read, nullptr);
    return byte;
}

} // namespace tempix
