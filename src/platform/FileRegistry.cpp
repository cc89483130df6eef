// File registry: the registry kept in one text file in the registry export format.
#include "platform/FileRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/WriteAll.h"

namespace tempix {

namespace {

constexpr const char* Root = "HKEY_LOCAL_MACHINE";
constexpr const char* Header4 = "REGEDIT4";
constexpr const char* Header5 = "Windows Registry Editor Version 5.00";

bool SameKey(const std::string& a, const std::string& b) {
    return NormaliseKey(a) == NormaliseKey(b);
}

std::string StripBackslashes(const std::string& key) {
    std::size_t b = key.find_first_not_of('\\');
    if (b == std::string::npos) {
        return {};
    }
    std::size_t e = key.find_last_not_of('\\');
    return key.substr(b, e - b + 1);
}

std::string SysError(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

FileRegistry::FileKey* FindKey(FileRegistry::Content& c, const std::string& key) {
    for (auto& k : c.Keys) {
        if (SameKey(k.Name, key)) {
            return &k;
        }
    }
    return nullptr;
}

FileRegistry::FileKey& EnsureKey(FileRegistry::Content& c, const std::string& key) {
    if (FileRegistry::FileKey* k = FindKey(c, key)) {
        return *k;
    }
    c.Keys.push_back({key, {}});
    return c.Keys.back();
}

// UTF-16LE (a file saved by the Windows registry editor) to UTF-8. Unpaired
// surrogates become U+FFFD so that the text stays valid.
std::string Utf16LeToUtf8(const std::string& in) {
    std::string out;
    out.reserve(in.size() / 2);
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(in[i + 1])) << 8);
    };
    for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < in.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsSpace(s[b])) {
        ++b;
    }
    while (e > b && IsSpace(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing
// quote. False when the quote is not closed.
bool ReadQuoted(const std::string& s, std::size_t& pos, std::string& out) {
    out.clear();
    ++pos;
    while (pos < s.size()) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size()) {
            char n = s[pos + 1];
            if (n == '\\' || n == '"') {
                out += n;
                pos += 2;
                continue;
            }
            if (n == 'n') {
                out += '\n';
                pos += 2;
                continue;
            }
            if (n == 'r') {
                out += '\r';
                pos += 2;
                continue;
            }
        }
        out += c;
        ++pos;
    }
    return false;
}

// What follows a value may only be blanks or a comment.
bool OnlyCommentLeft(const std::string& s, std::size_t pos) {
    while (pos < s.size() && IsSpace(s[pos])) {
        ++pos;
    }
    return pos == s.size() || s[pos] == ';';
}

bool ParseDword(const std::string& digits, std::uint32_t& value) {
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : digits) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        v = (v << 4) | d;
    }
    value = v;
    return true;
}

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

bool ReadWholeFile(const std::string& path, std::string& text, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    text.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// mkdir -p with 0755 for every folder made here.
bool MakeFolders(const std::string& folder, int& err) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        err = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        err = errno;
        return false;
    }
    std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent, err)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0755) != 0) {
        if (errno == EEXIST) {
            return true;
        }
        err = errno;
        return false;
    }
    ::chmod(folder.c_str(), 0755); // independent of the umask
    return true;
}

// Holds an exclusive flock on the lock file beside the store while alive.
class StoreLock {
public:
    explicit StoreLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            err_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                err_ = errno;
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    int Error() const { return err_; }

private:
    int fd_ = -1;
    int err_ = 0;
};

} // namespace

std::optional<FileRegistry::Content> FileRegistry::Parse(const std::string& raw, std::string& error) {
    std::string text;
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE) {
        text = Utf16LeToUtf8(raw.substr(2));
    } else if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = raw.substr(3);
    } else {
        text = raw;
    }

    Content content;
    FileKey* current = nullptr;
    bool headerSeen = false;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find('\0') != std::string::npos) {
            return fail("NUL byte in the text (binary data or a torn file)");
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        if (!headerSeen) {
            if (line[0] == ';') {
                continue;
            }
            if (line != Header4 && line != Header5) {
                return fail("expected the header \"REGEDIT4\" or \"Windows Registry Editor Version "
                            "5.00\", found \"" +
                            line.substr(0, 40) + "\"");
            }
            headerSeen = true;
            continue;
        }
        if (line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            // The first "]" that only blanks or a comment follow closes the key.
            std::size_t close = line.find(']');
            while (close != std::string::npos && !OnlyCommentLeft(line, close + 1)) {
                close = line.find(']', close + 1);
            }
            if (close == std::string::npos) {
                return fail("key line without closing \"]\"");
            }
            std::string path = Trim(line.substr(1, close - 1));
            if (!path.empty() && path[0] == '-') {
                return fail("key deletions (\"[-...]\") are not supported in the store");
            }
            std::size_t rootLen = std::strlen(Root);
            if (path.size() < rootLen || !SameRegName(path.substr(0, rootLen), Root) ||
                (path.size() > rootLen && path[rootLen] != '\\')) {
                return fail("key \"" + path + "\" is not under HKEY_LOCAL_MACHINE");
            }
            current = &EnsureKey(content, StripBackslashes(path.substr(rootLen)));
            continue;
        }
        std::string name;
        std::size_t p = 0;
        if (line[0] == '"') {
            if (!ReadQuoted(line, p, name)) {
                return fail("value name without closing quote");
            }
        } else if (line[0] == '@') {
            p = 1; // the key's unnamed value
        } else {
            return fail("expected a key \"[...]\", a value \"\"Name\"=...\" or a \"; comment\"");
        }
        if (current == nullptr) {
            return fail("value \"" + name + "\" before the first key");
        }
        while (p < line.size() && IsSpace(line[p])) {
            ++p;
        }
        if (p >= line.size() || line[p] != '=') {
            return fail("\"=\" missing after value name \"" + name + "\"");
        }
        ++p;
        while (p < line.size() && IsSpace(line[p])) {
            ++p;
        }
        RegValue value;
        if (p < line.size() && line[p] == '"') {
            value.Kind = RegValue::Type::String;
            if (!ReadQuoted(line, p, value.Text)) {
                return fail("text of \"" + name + "\" without closing quote");
            }
        } else if (line.size() - p >= 6 && SameRegName(line.substr(p, 6), "dword:")) {
            p += 6;
            std::size_t q = p;
            while (q < line.size() && !IsSpace(line[q]) && line[q] != ';') {
                ++q;
            }
            value.Kind = RegValue::Type::Dword;
            if (!ParseDword(line.substr(p, q - p), value.Dword)) {
                return fail("value of \"" + name + "\" is not 1 to 8 hex digits: \"" + line.substr(p, q - p) +
                            "\"");
            }
            p = q;
        } else if (p < line.size() && line[p] == '-') {
            return fail("value deletions (\"" + name + "\"=-) are not supported in the store");
        } else {
            std::string rest = line.substr(p);
            std::size_t colon = rest.find(':');
            return fail("value \"" + name + "\" has unsupported type \"" +
                        (colon == std::string::npos ? rest : rest.substr(0, colon)) +
                        "\" (only dword:... and \"text\")");
        }
        if (!OnlyCommentLeft(line, p)) {
            return fail("unexpected text after the value of \"" + name + "\"");
        }
        SetValue(current->Values, name, std::move(value));
    }
    if (!headerSeen) {
        lineNo = lineNo == 0 ? 1 : lineNo;
        error = "line " + std::to_string(lineNo) + ": empty file, the header \"REGEDIT4\" is missing";
        return std::nullopt;
    }
    return content;
}

std::string FileRegistry::Format(const Content& content) {
    std::string out = Header4;
    out += '\n';
    for (const auto& k : content.Keys) {
        out += '\n';
        out += '[';
        out += Root;
        if (!k.Name.empty()) {
            out += '\\';
            out += k.Name;
        }
        out += "]\n";
        for (const auto& [name, v] : k.Values) {
            out += name.empty() ? std::string("@") : Quote(name);
            out += '=';
            if (v.Kind == RegValue::Type::Dword) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", v.Dword);
                out += buf;
            } else {
                out += Quote(v.Text);
            }
            out += '\n';
        }
    }
    return out;
}

FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {}

FileRegistry::~FileRegistry() {
    if (open_) {
        CloseKey();
    }
}

FileRegistry::LoadResult FileRegistry::Load(Content& content, std::string& error) const {
    content = {};
    std::string text;
    int err = 0;
    if (!ReadWholeFile(path_, text, err)) {
        if (err == ENOENT || err == ENOTDIR) {
            return LoadResult::Missing;
        }
        error = SysError("cannot read", path_, err);
        return LoadResult::Failed;
    }
    std::optional<Content> parsed = Parse(text, error);
    if (!parsed) {
        error = path_ + " " + error;
        return LoadResult::Unparsable;
    }
    content = std::move(*parsed);
    return LoadResult::Ok;
}

bool FileRegistry::OpenKey(const std::string& key, bool create) {
    if (open_) {
        CloseKey();
    }
    lastError_.clear();
    if (path_.empty()) {
        lastError_ = "no registry file: neither --registry, TEMPIX_REGISTRY nor HOME is set";
        return false;
    }
    std::string error;
    LoadResult r = Load(content_, error);
    if (r == LoadResult::Failed) {
        lastError_ = error;
        return false;
    }
    if (r == LoadResult::Unparsable) {
        lastError_ = error + " (read as empty; kept as " + path_ + ".bad at the next save)";
    }
    std::string name = StripBackslashes(key);
    if (name.find_first_of("\r\n") != std::string::npos) {
        lastError_ = "key \"" + name + "\": a key name cannot hold a line end";
        return false;
    }
    FileKey* k = FindKey(content_, name);
    if (k == nullptr && !create) {
        return false;
    }
    if (create) {
        std::string folder = FolderOf(path_);
        int err = 0;
        if (!MakeFolders(folder, err)) {
            lastError_ = SysError("cannot create folder", folder, err);
            return false;
        }
        if (::access(folder.c_str(), W_OK) != 0) {
            lastError_ = SysError("cannot write to folder", folder, errno);
            return false;
        }
    }
    createKey_ = k == nullptr;
    if (k == nullptr) {
        EnsureKey(content_, name);
    }
    openKey_ = name;
    pending_.clear();
    open_ = true;
    return true;
}

bool FileRegistry::CloseKey() {
    if (!open_) {
        return false;
    }
    bool ok = true;
    if (createKey_ || !pending_.empty()) {
        ok = Commit();
    }
    open_ = false;
    createKey_ = false;
    pending_.clear();
    return ok;
}

bool FileRegistry::Commit() {
    StoreLock lock(path_ + ".lock");
    if (!lock.Held()) {
        lastError_ = SysError("cannot lock", path_ + ".lock", lock.Error());
        return false;
    }
    // Another program may have saved since OpenKey: start from what is
    // there now, so that its values outside this session's writes survive.
    Content now;
    std::string error;
    LoadResult r = Load(now, error);
    if (r == LoadResult::Failed) {
        lastError_ = error;
        return false;
    }
    FileKey& k = EnsureKey(now, openKey_);
    for (const auto& w : pending_) {
        SetValue(k.Values, w.Name, w.Value);
    }
    std::string text = Format(now);

    std::string tmp = path_ + ".tmpXXXXXX";
    std::vector<char> tmpName(tmp.begin(), tmp.end());
    tmpName.push_back('\0');
    int fd = ::mkstemp(tmpName.data());
    if (fd < 0) {
        lastError_ = SysError("cannot create", tmp, errno);
        return false;
    }
    tmp = tmpName.data();
    auto failTmp = [&](const char* what) {
        lastError_ = SysError(what, tmp, errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    if (::fchmod(fd, 0644) != 0) {
        return failTmp("cannot set the mode of");
    }
    if (!WriteAll(fd, text)) {
        return failTmp("cannot write");
    }
    if (::fsync(fd) != 0) {
        return failTmp("cannot sync");
    }
    if (::close(fd) != 0) {
        lastError_ = SysError("cannot close", tmp, errno);
        ::unlink(tmp.c_str());
        return false;
    }

    std::string note;
    if (r == LoadResult::Unparsable) {
        // Keep the unreadable file for the user to look at. A hard link keeps
        // the name in place until the rename below replaces it, so a reader
        // never finds the store missing; rename where links are not possible.
        std::string bad = path_ + ".bad";
        ::unlink(bad.c_str());
        if (::link(path_.c_str(), bad.c_str()) != 0 && ::rename(path_.c_str(), bad.c_str()) != 0) {
            lastError_ = SysError("cannot keep the unreadable file as", bad, errno);
            ::unlink(tmp.c_str());
            return false;
        }
        note = error + "; it was kept as " + bad + " and replaced";
    }
    if (::rename(tmp.c_str(), path_.c_str()) != 0) {
        lastError_ = SysError("cannot rename", tmp, errno);
        ::unlink(tmp.c_str());
        return false;
    }
    std::string folder = FolderOf(path_);
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Some file systems cannot sync a folder (EINVAL); the rename stands.
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
        lastError_ = SysError("cannot sync folder", folder, errno);
        if (dfd >= 0) {
            ::close(dfd);
        }
        return false;
    }
    ::close(dfd);
    lastError_ = note;
    content_ = std::move(now);
    return true;
}

bool FileRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    FileKey* k = open_ ? FindKey(content_, openKey_) : nullptr;
    return k != nullptr && ReadDwordValue(FindValue(k->Values, name), value);
}

bool FileRegistry::ReadString(const std::string& name, std::string& value) {
    if (!open_) {
        return false;
    }
    FileKey* k = FindKey(content_, openKey_);
    return ReadTextValue(k ? FindValue(k->Values, name) : nullptr, value);
}

bool FileRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    if (!open_) {
        return false;
    }
    const RegValue v = RegValue::OfDword(value);
    SetValue(EnsureKey(content_, openKey_).Values, name, v);
    pending_.push_back({openKey_, name, v});
    return true;
}

bool FileRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!open_) {
        return false;
    }
    if (value.find('\0') != std::string::npos) {
        lastError_ = "value \"" + name + "\": a text with a NUL byte cannot be stored";
        return false;
    }
    const RegValue v = RegValue::OfText(value);
    SetValue(EnsureKey(content_, openKey_).Values, name, v);
    pending_.push_back({openKey_, name, v});
    return true;
}

std::vector<std::string> FileRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (!open_) {
        return names;
    }
    if (FileKey* k = FindKey(content_, openKey_)) {
        for (const auto& [n, v] : k->Values) {
            names.push_back(n);
        }
    }
    return names;
}

RegistryPathEnv RegistryPathEnv::Current() {
    RegistryPathEnv env;
    for (const char* name : {"TEMPIX_REGISTRY", "XDG_CONFIG_HOME", "HOME"}) {
        if (const char* v = std::getenv(name)) {
            env.Vars[name] = v;
        }
    }
    if (env.Vars["HOME"].empty()) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            env.Vars["HOME"] = found->pw_dir;
        }
    }
    env.Root = ::geteuid() == 0;
    return env;
}

std::string RegistryPath(const std::string& cliPath, const RegistryPathEnv& env) {
    auto var = [&](const char* name) {
        auto it = env.Vars.find(name);
        return it == env.Vars.end() ? std::string() : it->second;
    };
    if (!cliPath.empty()) {
        return cliPath;
    }
    if (std::string v = var("TEMPIX_REGISTRY"); !v.empty()) {
        return v;
    }
    if (env.Root) {
        return "/var/lib/tempix/registry.reg";
    }
    // The base directory rules: an unset, empty or relative value is ignored.
    if (std::string xdg = var("XDG_CONFIG_HOME"); !xdg.empty() && xdg[0] == '/') {
        return xdg + "/tempix/registry.reg";
    }
    if (std::string home = var("HOME"); !home.empty()) {
        return home + "/.config/tempix/registry.reg";
    }
    return {};
}

} // namespace tempix
