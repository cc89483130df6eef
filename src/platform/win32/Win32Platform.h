// The Win32 backends of the platform interfaces: clock, shell, message box, disk space, port, registry.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialogs.h"
#include "platform/DiskSpace.h"
#include "platform/MessageDialog.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/Shell.h"
#include "platform/ShellVerbs.h"
#include "platform/SystemClock.h"
#include "platform/TickClock.h"

namespace tempix {

// GetTickCount: milliseconds since start, wrapping at 2^32 like the original.
class Win32TickClock final : public TickClock {
  public:
    std::uint32_t GetTickCount() override;
};

// GetSystemTime, SetSystemTime (with SE_SYSTEMTIME_NAME enabled first),
// GetLocalTime and GetTimeZoneInformation.
class Win32SystemClock final : public SystemClock {
  public:
    SYSTEMTIME GetSystemTime() override;
    bool SetSystemTime(const SYSTEMTIME& utc) override;
    SYSTEMTIME GetLocalTime() override;
    std::string TimeZoneName() override;
};

// GetFileAttributesA for FileExists; ShellExecuteA "open" for documents.
class Win32Shell final : public Shell {
  public:
    bool FileExists(const std::string& path) override;
    bool OpenDocument(const std::string& path) override;
};

// MessageBoxA without an owner window, OK button only.
class Win32MessageBox final : public UserMessageBox {
  public:
    void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

// MessageBoxA without an owner window, with the buttons asked for.
class Win32MessageDialog final : public MessageDialog {
  public:
    MessageAnswer Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons) override;
};

// ShellExecuteExA with the verb ("install" on an .inf is the system's INF
// installer), waiting for the program it starts.
class Win32ShellVerbs final : public ShellVerbs {
  public:
    bool Execute(const std::string& verb, const std::string& file, std::string& error) override;
};

// The folder of this program's own file (GetModuleFileNameA).
std::string Win32ProgramFolder();

// GetDiskFreeSpaceExA on the drive's root ("C:\"): the bytes free to the
// calling user.
class Win32DiskSpace final : public DiskSpace {
  public:
    std::int64_t FreeBytes(int drive) override;
};

// The port through CreateFileA, GetCommState/SetCommState, SetupComm,
// ClearCommError and ReadFile.
class Win32SerialPort final : public SerialPort {
  public:
    bool PortExists(const std::string& name) override;
    void OpenPort(std::uint32_t& handle, const std::string& name, std::int32_t baud, std::uint8_t& failed,
                  bool raiseDtr) override;
    void ClosePort(std::uint32_t handle) override;
    std::uint32_t BytesWaiting(std::uint32_t handle) override;
    std::uint8_t ReadPortByte(std::uint32_t handle) override;
    const std::string& LastError() const override { return lastError_; }
    // The rate the port reports back after the last open (0 before).
    std::uint32_t ReportedBaud() const { return reportedBaud_; }

  private:
    std::string lastError_;
    std::uint32_t reportedBaud_ = 0;
};

// The system registry under HKEY_LOCAL_MACHINE, keys opened with
// KEY_ALL_ACCESS. Texts are 8-bit (the "A" calls).
class Win32Registry final : public Registry {
  public:
    ~Win32Registry() override;
    bool OpenKey(const std::string& key, bool create) override;
    bool CloseKey() override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    std::vector<std::string> GetValueNames() override;

  private:
    void* key_ = nullptr; // HKEY
};

// The text of a Win32 error code (FormatMessageA), without its line end.
std::string Win32ErrorText(unsigned long code);

} // namespace tempix
