// System folders: the registry values that Windows itself answers, such as the program-files folder.
#include "platform/SystemFolders.h"

#include <algorithm>

namespace tempix {

std::string DefaultProgramFilesDir() {
    return "C:\\opt";
}

RegValues SystemRegistry::SystemValues() const {
    RegValues values;
    if (NormaliseKey(openKey_) == NormaliseKey(CurrentVersionKey)) {
        values.emplace_back(ProgramFilesValue, RegValue::OfText(DefaultProgramFilesDir()));
    }
    return values;
}

bool SystemRegistry::OpenKey(const std::string& key, bool create) {
    CloseKey();
    openKey_ = key;
    storeOpen_ = store_.OpenKey(key, create);
    open_ = storeOpen_ || (!create && !SystemValues().empty());
    if (!open_) {
        openKey_.clear();
    }
    return open_;
}

bool SystemRegistry::CloseKey() {
    const bool ok = !storeOpen_ || store_.CloseKey();
    open_ = false;
    storeOpen_ = false;
    openKey_.clear();
    return ok;
}

bool SystemRegistry::StoreOpen() {
    // A write to a key that only the system answered creates it in the store.
    if (open_ && !storeOpen_) {
        storeOpen_ = store_.OpenKey(openKey_, true);
    }
    return storeOpen_;
}

bool SystemRegistry::HasStoreValue(const std::string& name) {
    if (!storeOpen_) {
        return false;
    }
    const std::vector<std::string> names = store_.GetValueNames();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameRegName(n, name); });
}

bool SystemRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    if (!open_) {
        return false;
    }
    if (HasStoreValue(name)) {
        return store_.ReadInteger(name, value);
    }
    RegValues system = SystemValues();
    return ReadDwordValue(FindValue(system, name), value);
}

bool SystemRegistry::ReadString(const std::string& name, std::string& value) {
    if (!open_) {
        return false;
    }
    if (HasStoreValue(name)) {
        return store_.ReadString(name, value);
    }
    RegValues system = SystemValues();
    return ReadTextValue(FindValue(system, name), value);
}

bool SystemRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    return StoreOpen() && store_.WriteInteger(name, value);
}

bool SystemRegistry::WriteString(const std::string& name, const std::string& value) {
    return StoreOpen() && store_.WriteString(name, value);
}

std::vector<std::string> SystemRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (!open_) {
        return names;
    }
    if (storeOpen_) {
        names = store_.GetValueNames();
    }
    for (const auto& entry : SystemValues()) {
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return SameRegName(n, entry.first); })) {
            names.push_back(entry.first);
        }
    }
    return names;
}

bool ReadProgramFilesDir(Registry& reg, std::string& folder) {
    if (!reg.OpenKey(CurrentVersionKey, false)) {
        return false;
    }
    const bool ok = reg.ReadString(ProgramFilesValue, folder);
    reg.CloseKey();
    return ok;
}

} // namespace tempix
