// Installing files: sources read only inside their folder, targets staged and put in place all at once.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tempix {

// Reads a regular file of at most limit bytes whole. False with error
// naming the file and the system's reason, or saying that it is no regular
// file or larger than limit.
bool ReadFileUpTo(const std::string& path, std::size_t limit, std::string& content, std::string& error);

// A file opened for reading, closed with the record.
struct SourceFile {
    SourceFile() = default;
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    ~SourceFile();

    int Fd = -1;
    unsigned Mode = 0;    // permission bits
    bool Missing = false; // nothing under that name
    std::string Problem;  // why Fd is -1
};

// Reads up to limit bytes from the start of the file; false with error on a
// failing read.
bool ReadStart(const SourceFile& file, std::size_t limit, std::string& content, std::string& error);

// A folder that files are read from (an INF file's). A path below it is
// resolved inside it: a symbolic link is followed only while it stays in
// the folder, so a link to a file elsewhere reads nothing.
class SourceFolder {
  public:
    SourceFolder() = default;
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;
    ~SourceFolder();

    // False with error naming the folder and the reason.
    bool Open(const std::string& folder, std::string& error);
    // The regular file at below (a relative path), open for reading; Fd -1
    // with Missing or Problem when it is not there, is no regular file, or
    // is reached through a link that leads outside the folder.
    SourceFile OpenFile(const std::string& below) const;

  private:
    std::string path_;
    std::string real_; // with its links resolved
    int fd_ = -1;
};

// An installation done whole or not at all. Each file is written under a
// temporary name in its own target folder; Commit renames them all into
// place once every one was written. Until then the files there stay as
// they were; what is not committed is removed again, with the folders made
// for it.
class StagedInstall {
  public:
    StagedInstall() = default;
    StagedInstall(const StagedInstall&) = delete;
    StagedInstall& operator=(const StagedInstall&) = delete;
    ~StagedInstall();

    // Walks to base/sub as StageCopy does, making what is missing, so that
    // a folder that cannot be reached is found before any file is written.
    bool PrepareFolder(const std::string& base, const std::string& sub, std::string& error);

    // Stages a copy of source, read in blocks, or of content, as
    // base/sub/name with the permission bits of mode (set-id and sticky
    // bits dropped). base is an absolute folder taken as the system names
    // it; sub (relative, "" for base itself) is walked one folder at a time,
    // each made (0755) when missing and never reached through a symbolic
    // link. False with error naming the target and the reason; what was
    // staged before stays staged.
    bool StageCopy(const std::string& base, const std::string& sub, const std::string& name,
                   const SourceFile& source, unsigned mode, std::string& error);
    bool StageText(const std::string& base, const std::string& sub, const std::string& name,
                   const std::string& content, unsigned mode, std::string& error);

    // Renames every staged file onto its name, replacing what was there
    // (a link there is replaced, not followed), and syncs the folders.
    // False with error when a rename fails; the files not yet renamed are
    // removed.
    bool Commit(std::string& error);
    // Removes every staged file and the folders made for them.
    void Abandon();

    // The target paths staged, in order.
    std::vector<std::string> Targets() const;

  private:
    struct Folder {
        std::string Path;
        int Fd = -1;
    };
    struct MadeFolder {
        int Parent; // an fd of folders_ or opened_
        std::string Name;
    };
    struct Staged {
        std::size_t Folder;
        std::string Temp;
        std::string Name;
    };
    // The index in folders_ of base/sub, walked and made as said above;
    // false with error.
    bool OpenFolder(const std::string& base, const std::string& sub, std::size_t& index, std::string& error);
    // A new empty temporary file in the folder; -1 with error.
    int CreateTemp(std::size_t folder, const std::string& name, std::string& temp, std::string& error);
    template <typename Write>
    bool Stage(const std::string& base, const std::string& sub, const std::string& name, unsigned mode,
               std::string& error, Write write);

    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::size_t> folderIndex_;
    std::vector<int> opened_; // folders passed on the way, kept for removing what was made
    std::vector<MadeFolder> made_;
    std::vector<Staged> staged_;
    unsigned counter_ = 0;
};

// Where desktop files and icons go so that the desktop finds them
// (applications/ and icons/ below it): for root the first folder of
// $XDG_DATA_DIRS (/usr/local/share by default), for everyone else
// $XDG_DATA_HOME (~/.local/share by default). Relative entries are ignored,
// as the base directory rules say. Empty when no home is known.
struct DataDirEnv {
    std::map<std::string, std::string> Vars; // XDG_DATA_DIRS, XDG_DATA_HOME, HOME when set
    bool Root = false;
    static DataDirEnv Current();
};
std::string DesktopDataDir(const DataDirEnv& env);

} // namespace tempix
