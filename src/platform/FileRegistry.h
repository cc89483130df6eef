// File registry: the registry kept in one text file, its place, its lock and its commits.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/RegText.h"
#include "platform/Registry.h"

namespace tempix {

// The store is one text file in the registry export format (RegText.h),
// which a person can read and edit and a real export can be put in place of.
//
// Key and value names match without regard to case and keep the case they
// were first written with. A commit writes the canonical form, keeping
// every key and value of the file, also those of types this program never
// reads.
//
// The file must be a regular file of at most MaxFileSize bytes: anything
// else (a folder, a FIFO, a device such as /dev/zero, a larger file) is not
// read; the open fails as for a key that cannot be opened, LastError()
// names the file and why, and commits fail too, so the file is never
// replaced. It is opened without blocking, so that a FIFO cannot hang the
// program.
//
// OpenKey reads the file (a missing file is an empty registry). Writes stay
// in memory until CloseKey, which commits them: under an exclusive flock on
// "<file>.lock" it reads the file again, applies this session's writes on top
// of what is there now, writes a temporary file "<file>.tmpXXXXXX" in the
// same folder, fsyncs it, renames it over the file and fsyncs the folder.
// Two programs saving at once therefore leave one of the two saves whole, and
// a crash leaves the old or the new file, never a mix. The temporary files
// of saves that died before their rename are removed at the next commit.
// When the path is a symbolic link, "<file>" is the file it leads to: the
// commit replaces that file in its own folder and the link stays.
//
// A file that cannot be parsed reads as an empty registry, so every key is
// missing and the caller falls back to its defaults. The next commit keeps
// it as "<file>.bad" (replacing an older one) before writing the new file.
// LastError() names the line and what was wrong.
class FileRegistry final : public Registry {
  public:
    explicit FileRegistry(std::string path);
    ~FileRegistry() override;
    FileRegistry(const FileRegistry&) = delete;
    FileRegistry& operator=(const FileRegistry&) = delete;

    // With create, the file's folder is made when missing (0755) and must be
    // writable; otherwise the open is refused, as a key that cannot be
    // opened with full access. Without create, reading suffices.
    bool OpenKey(const std::string& key, bool create) override;
    bool CloseKey() override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    // A text holding a NUL byte cannot be stored and is refused.
    bool WriteString(const std::string& name, const std::string& value) override;
    std::vector<std::string> GetValueNames() override;

    const std::string& Path() const { return path_; }
    // The latest problem: a parse error of the file, or why a commit or an
    // open failed. Empty when there was none.
    const std::string& LastError() const { return lastError_; }

    // The largest settings file that is read: 1 MiB.
    static constexpr std::size_t MaxFileSize = 1024 * 1024;

  private:
    struct Write {
        std::string Key;
        std::string Name;
        RegValue Value;
    };
    enum class LoadResult { Ok, Missing, Unparsable, Failed };
    LoadResult Load(RegFile& content, std::string& error) const;
    // The system's part (platform/linux, platform/win32): reading the file
    // whole (missing set when there is none), checking that the folder a
    // commit writes in is there and writable, and the commit.
    static bool ReadStoreFile(const std::string& path, std::size_t maxSize, std::string& text,
                              std::string& error, bool& missing);
    bool PrepareFolder();
    bool Commit();

    std::string path_;
    std::string lastError_;
    RegFile content_;
    bool open_ = false;
    std::string openKey_;    // as given to OpenKey, without surrounding "\"
    bool createKey_ = false; // the key did not exist and was created
    std::vector<Write> pending_;
};

// The variables that decide where the store lies.
struct RegistryPathEnv {
    std::map<std::string, std::string> Vars; // TEMPIX_REGISTRY, XDG_CONFIG_HOME, HOME when set
    bool Root = false;                       // effective user id 0

    // Reads them from this process (HOME from the password database when
    // unset).
    static RegistryPathEnv Current();
};

// "--registry FILE" (cliPath, when not empty), else $TEMPIX_REGISTRY, else
// /var/lib/tempix/registry.reg for root, else
// $XDG_CONFIG_HOME/tempix/registry.reg with ~/.config when XDG_CONFIG_HOME
// is unset, empty or relative. Empty when no home is known either.
std::string RegistryPath(const std::string& cliPath, const RegistryPathEnv& env);

} // namespace tempix
