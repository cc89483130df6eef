// System folders: the registry values that Windows itself answers, such as the program-files folder.
#include "platform/SystemFolders.h"

#include <algorithm>
#include <iterator>

namespace tempix {

std::string DefaultProgramFilesDir() {
    return "C:\\opt";
}

namespace {

// What the system answers by itself: key, value name, text.
struct SystemText {
    const char* Key;
    const char* Name;
    std::string (*Text)();
};
const SystemText SystemTexts[] = {
    {CurrentVersionKey, ProgramFilesValue, DefaultProgramFilesDir},
};

bool HasName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return SameRegName(n, name); });
}

} // namespace

bool SystemRegistry::SystemKey() const {
    return std::any_of(std::begin(SystemTexts), std::end(SystemTexts),
                       [&](const SystemText& t) { return NormaliseKey(t.Key) == NormaliseKey(openKey_); });
}

const char* SystemRegistry::SystemValue(const std::string& name) const {
    for (const SystemText& t : SystemTexts) {
        if (NormaliseKey(t.Key) == NormaliseKey(openKey_) && SameRegName(t.Name, name)) {
            return t.Name;
        }
    }
    return nullptr;
}

bool SystemRegistry::OpenKey(const std::string& key, bool create) {
    CloseKey();
    openKey_ = key;
    storeOpen_ = store_.OpenKey(key, create);
    open_ = storeOpen_ || (!create && SystemKey());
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
    return storeOpen_ && HasName(store_.GetValueNames(), name);
}

bool SystemRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    if (!open_) {
        return false;
    }
    // The system's own values are all texts.
    return HasStoreValue(name) && store_.ReadInteger(name, value);
}

bool SystemRegistry::ReadString(const std::string& name, std::string& value) {
    if (!open_) {
        return false;
    }
    if (HasStoreValue(name)) {
        return store_.ReadString(name, value);
    }
    // Missing reads as the empty text, as in every store.
    value.clear();
    for (const SystemText& t : SystemTexts) {
        if (SystemValue(name) == t.Name) {
            value = t.Text();
        }
    }
    return true;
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
    for (const SystemText& t : SystemTexts) {
        if (SystemValue(t.Name) != nullptr && !HasName(names, t.Name)) {
            names.emplace_back(t.Name);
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
