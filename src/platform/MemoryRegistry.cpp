// In-memory registry: keys and typed values kept in RegData, with refusals for tests.
#include "platform/Registry.h"

#include <algorithm>

namespace tempix {

namespace {

// Writes a value into an open key unless its name is refused: replaced in
// place when the name exists (in any case), appended otherwise.
bool StoreValue(RegData::Key* key, const std::vector<std::string>& refuseWrite, const std::string& name,
                RegValue value) {
    if (key == nullptr) {
        return false;
    }
    const bool refused = std::any_of(refuseWrite.begin(), refuseWrite.end(),
                                     [&](const std::string& r) { return SameRegName(r, name); });
    if (refused) {
        return false;
    }
    key->Values.Set(name, std::move(value));
    return true;
}

} // namespace

bool MemoryRegistry::OpenKey(const std::string& key, bool create) {
    // Opening another key closes (and so commits) the one open before, as
    // the registry component does, also when the new one fails to open.
    CloseKey();
    const std::string path = NormaliseKey(key);
    const bool refused = std::any_of(RefuseOpen.begin(), RefuseOpen.end(),
                                     [&](const std::string& r) { return NormaliseKey(r) == path; });
    if (refused) {
        return false;
    }
    auto found = Data.Keys.find(path);
    if (found == Data.Keys.end()) {
        if (!create) {
            return false;
        }
        found = Data.Keys.emplace(path, RegData::Key{}).first;
    }
    open_ = &found->second;
    return true;
}

bool MemoryRegistry::CloseKey() {
    // Writes went straight into Data: nothing is left to commit.
    open_ = nullptr;
    return true;
}

bool MemoryRegistry::ReadInteger(const std::string& name, std::int32_t& value) {
    return open_ != nullptr && ReadDwordValue(open_->Values.Find(name), value);
}

bool MemoryRegistry::ReadString(const std::string& name, std::string& value) {
    return open_ != nullptr && ReadTextValue(open_->Values.Find(name), value);
}

bool MemoryRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    return StoreValue(open_, RefuseWrite, name, RegValue::OfDword(value));
}

bool MemoryRegistry::WriteString(const std::string& name, const std::string& value) {
    return StoreValue(open_, RefuseWrite, name, RegValue::OfText(value));
}

std::vector<std::string> MemoryRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (open_ != nullptr) {
        names.reserve(open_->Values.size());
        for (const auto& entry : open_->Values) {
            names.push_back(entry.first);
        }
    }
    return names;
}

} // namespace tempix
