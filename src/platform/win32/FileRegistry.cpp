// The text-file registry's file on Windows: read whole, committed through a temporary file and MoveFileExA.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/FileRegistry.h"
#include "platform/win32/Win32Platform.h"

namespace tempix {

namespace {

// Saves settings by loading the store afresh under a lock, laying the pending writes over that
// copy and renaming a finished temporary file over the old one. ReadStoreFile supplies the store's
// text and separates a store that does not exist from one that cannot be used. Failures leave
// their reason in lastError_, and content_ takes the new state only once the rename has succeeded.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    // A bare file name gives ".", and a slash in first place is kept, so "\x.reg" gives "\" and
    // not an empty folder.
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

// The text is meaningful only when this returns true: the size limit is checked after the text has
// been filled.
bool FileRegistry::ReadStoreFile(const std::string& path, std::size_t maxSize, std::string& text,
                                 std::string& error, bool& missing) {
    missing = false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD err = GetLastError();
        // Only these two errors mean that there is no store yet; a refused access, for one, leaves
        // missing false.
        missing = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
        error = path + ": " + Win32ErrorText(err);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = path + ": a folder, not a settings file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.size() > maxSize) {
        error = path + ": larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    return true;
}

bool FileRegistry::PrepareFolder() {
    const std::string folder = FolderOf(path_);
    const DWORD a = GetFileAttributesA(folder.c_str());
    // CreateDirectoryA makes the last level only, so a missing parent folder ends in the error
    // below.
    if (a == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(folder.c_str(), nullptr)) {
        lastError_ = "cannot create folder " + folder + ": " + Win32ErrorText(GetLastError());
        return false;
    }
    return true;
}

bool FileRegistry::Commit() {
    // The lock file, held exclusively for the commit, keeps two programs
    // from saving at once; the system drops it with the handle.
    const std::string lockName = path_ + ".lock";
    HANDLE lock =
        CreateFileA(lockName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the other holder. The lock file is
    // opened with sharing so that a second program gets as far as this wait.
    if (lock == INVALID_HANDLE_VALUE || !LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole)) {
        lastError_ = "cannot lock " + lockName + ": " + Win32ErrorText(GetLastError());
        if (lock != INVALID_HANDLE_VALUE) {
            CloseHandle(lock);
        }
        return false;
    }
    auto fail = [&](const std::string& what) {
        lastError_ = what + ": " + Win32ErrorText(GetLastError());
        CloseHandle(lock);
        return false;
    };
    RegFile now;
    std::string error;
    // Loaded inside the lock, so that values another program saved in the meantime are carried
    // over and not overwritten from an older content_.
    const LoadResult r = Load(now, error);
    if (r == LoadResult::Failed) {
        lastError_ = error;
        CloseHandle(lock);
        return false;
    }
    RegValues& values = now.Keys.Ensure(openKey_);
    for (const auto& w : pending_) {
        values.Set(w.Name, w.Value);
    }
    const std::string text = FormatRegText(now);
    const std::string tmp = path_ + ".tmp";
    HANDLE out =
        CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        return fail("cannot create " + tmp);
    }
    DWORD written = 0;
    // Flushed before the rename, so the store's name never passes to a file whose data is still
    // only in the cache.
    const bool wrote = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                       written == text.size() && FlushFileBuffers(out);
    // The handle shares nothing, so it must be closed before the file can be renamed or deleted.
    CloseHandle(out);
    if (!wrote) {
        DeleteFileA(tmp.c_str());
        return fail("cannot write " + tmp);
    }
    std::string note;
    if (r == LoadResult::Unparsable) {
        const std::string bad = path_ + ".bad";
        // A copy, not a move: path_ keeps its file until the replacement is ready. FALSE lets it
        // overwrite an earlier .bad file.
        if (!CopyFileA(path_.c_str(), bad.c_str(), FALSE)) {
            DeleteFileA(tmp.c_str());
            return fail("cannot keep the unreadable file as " + bad);
        }
        note = error + "; it was kept as " + bad + " and replaced";
    }
    if (!MoveFileExA(tmp.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(tmp.c_str());
        return fail("cannot rename " + tmp);
    }
    CloseHandle(lock);
    // After a success this is empty, or holds the note about the replaced file, so a text here
    // does not by itself mean failure.
    lastError_ = note;
    content_ = std::move(now);
    return true;
}

// On Windows the settings live in the system registry; a text store only
// where --registry or TEMPIX_REGISTRY names one.
RegistryPathEnv RegistryPathEnv::Current() {
    RegistryPathEnv env;
    if (const char* v = std::getenv("TEMPIX_REGISTRY")) {
        env.Vars["TEMPIX_REGISTRY"] = v;
    }
    return env;
}

} // namespace tempix
