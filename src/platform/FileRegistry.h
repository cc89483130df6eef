// File registry: the registry kept in one text file in the registry export format.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace tempix {

// The store is one text file that a person can read and edit:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Valdorn\Tempix]
//   "State"=dword:00000002
//   "Logname"="/var/log/tempix.log"
//
// Reading accepts the header "REGEDIT4" or "Windows Registry Editor Version
// 5.00", a UTF-8 byte order mark, UTF-16LE (as Windows exports it), CR LF or
// LF line ends, blank lines, "; comment" lines, spaces around "=", upper or
// lower case hex and the names "dword"/"DWORD". Texts escape "\" as "\\" and
// '"' as "\""; "\n" and "\r" stand for a line feed and a carriage return; any
// other backslash is taken literally, so a hand-written "C:\Program Files"
// loads as meant. "@" names the key's unnamed value. Only DWORD and string
// values exist; other types (hex:...), deletions ([-key], "x"=-) and keys
// outside HKEY_LOCAL_MACHINE are parse errors.
//
// Key and value names match without regard to case and keep the case they
// were first written with. Writing replaces the file's comments and layout by
// the canonical form above (LF line ends, 0644).
//
// OpenKey reads the file (a missing file is an empty registry). Writes stay
// in memory until CloseKey, which commits them: under an exclusive flock on
// "<file>.lock" it reads the file again, applies this session's writes on top
// of what is there now, writes a temporary file in the same folder, fsyncs
// it, renames it over the file and fsyncs the folder. Two programs saving at
// once therefore leave one of the two saves whole, and a crash leaves the old
// or the new file, never a mix.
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

    // One key of the file, with its name as written.
    struct FileKey {
        std::string Name; // without the root, e.g. "SOFTWARE\Valdorn\Tempix"
        RegValues Values;
    };
    // The whole content, keys in file order.
    struct Content {
        std::vector<FileKey> Keys;
    };
    // Parses the text of a file; on failure sets error to "line N: what".
    static std::optional<Content> Parse(const std::string& text, std::string& error);
    static std::string Format(const Content& content);

private:
    struct Write {
        std::string Key;
        std::string Name;
        RegValue Value;
    };
    enum class LoadResult { Ok, Missing, Unparsable, Failed };
    LoadResult Load(Content& content, std::string& error) const;
    bool Commit();

    std::string path_;
    std::string lastError_;
    Content content_;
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
