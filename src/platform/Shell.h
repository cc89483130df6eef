// Shell: whether a file exists, and opening a document with its program.
#pragma once

#include <string>
#include <vector>

namespace tempix {

class Shell {
  public:
    virtual ~Shell() = default;
    virtual bool FileExists(const std::string& path) = 0;
    // Opens a document in the program the desktop associates with it.
    virtual bool OpenDocument(const std::string& path) = 0;
};

// stat for FileExists; xdg-open started with posix_spawnp and an argument
// vector, never through a shell.
class LinuxShell final : public Shell {
  public:
    bool FileExists(const std::string& path) override;
    bool OpenDocument(const std::string& path) override;

  private:
    // Process ids of started viewers not yet reaped.
    std::vector<int> children_;
};

// Records what was asked; files exist when listed. With CannotOpen set no
// document opens (as without a program to show it).
class RecordingShell final : public Shell {
  public:
    bool FileExists(const std::string& path) override;
    bool OpenDocument(const std::string& path) override;
    std::vector<std::string> Existing;
    std::vector<std::string> Opened;
    bool CannotOpen = false;
};

} // namespace tempix
