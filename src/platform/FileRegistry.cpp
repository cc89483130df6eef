// The text-file registry: keys, values and paths; the Linux or Win32 backend reads and commits the file.
#include "platform/FileRegistry.h"

#include <optional>
#include <utility>

namespace tempix {

FileRegistry::FileRegistry(std::string path) : path_(std::move(path)) {}

FileRegistry::~FileRegistry() {
    if (open_) {
        CloseKey();
    }
}

FileRegistry::LoadResult FileRegistry::Load(RegFile& content, std::string& error) const {
    content = {};
    std::string text;
    bool missing = false;
    if (!ReadStoreFile(path_, MaxFileSize, text, error, missing)) {
        if (missing) {
            error.clear();
            return LoadResult::Missing;
        }
        return LoadResult::Failed;
    }
    std::optional<RegFile> parsed = ParseRegText(text, error);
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
    std::string name = TrimKey(key);
    if (name.find_first_of("\r\n") != std::string::npos) {
        lastError_ = "key \"" + name + "\": a key name cannot hold a line end";
        return false;
    }
    const bool exists = content_.Keys.Find(name) != nullptr;
    if (!exists && !create) {
        return false;
    }
    if (create && !PrepareFolder()) {
        return false;
    }
    createKey_ = !exists;
    content_.Keys.Ensure(name);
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

bool FileRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    const RegValues* k = open_ ? content_.Keys.Find(openKey_) : nullptr;
    return k != nullptr && ReadDwordValue(k->Find(name), value);
}

bool FileRegistry::ReadString(const std::string& name, std::string& value) {
    if (!open_) {
        return false;
    }
    const RegValues* k = content_.Keys.Find(openKey_);
    return ReadTextValue(k ? k->Find(name) : nullptr, value);
}

bool FileRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    if (!open_) {
        return false;
    }
    const RegValue v = RegValue::OfDword(value);
    content_.Keys.Ensure(openKey_).Set(name, v);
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
    content_.Keys.Ensure(openKey_).Set(name, v);
    pending_.push_back({openKey_, name, v});
    return true;
}

std::vector<std::string> FileRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (!open_) {
        return names;
    }
    if (const RegValues* k = content_.Keys.Find(openKey_)) {
        names.reserve(k->size());
        for (const auto& [n, v] : *k) {
            names.push_back(n);
        }
    }
    return names;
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
