// In-memory registry: keys and typed values kept in RegData, with refusals for tests.
#include "platform/Registry.h"

#include <algorithm>

namespace tempix {

namespace {

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Value names match without regard to case, like the Windows registry.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

RegValue* FindValue(RegData::Key& key, const std::string& name)
{
    for (auto& [stored, value] : key.Values) {
        if (SameName(stored, name)) {
            return &value;
        }
    }
    return nullptr;
}

// Writes a value into an open key unless its name is refused: replaced in
// place when the name exists (in any case), appended otherwise.
bool StoreValue(RegData::Key* key, const std::vector<std::string>& refuseWrite,
                const std::string& name, RegValue value)
{
    if (key == nullptr) {
        return false;
    }
    const bool refused = std::any_of(refuseWrite.begin(), refuseWrite.end(),
                                     [&](const std::string& r) { return SameName(r, name); });
    if (refused) {
        return false;
    }
    // The stored name keeps its case; the type follows the write.
    if (RegValue* existing = FindValue(*key, name)) {
        *existing = std::move(value);
    } else {
        key->Values.emplace_back(name, std::move(value));
    }
    return true;
}

} // namespace

std::string NormaliseKey(const std::string& key)
{
    const auto first = key.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = key.find_last_not_of('\\');
    std::string result = key.substr(first, last - first + 1);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

bool MemoryRegistry::OpenKey(const std::string& key, bool create)
{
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

bool MemoryRegistry::CloseKey()
{
    // Writes went straight into Data: nothing is left to commit.
    open_ = nullptr;
    return true;
}

bool MemoryRegistry::ReadInteger(const std::string& name, std::int32_t& value)
{
    if (open_ == nullptr) {
        return false;
    }
    const RegValue* stored = FindValue(*open_, name);
    if (stored == nullptr || stored->Kind != RegValue::Type::Dword) {
        return false;
    }
    value = static_cast<std::int32_t>(stored->Dword);
    return true;
}

bool MemoryRegistry::ReadString(const std::string& name, std::string& value)
{
    if (open_ == nullptr) {
        return false;
    }
    const RegValue* stored = FindValue(*open_, name);
    if (stored == nullptr) {
        value.clear();
        return true;
    }
    if (stored->Kind != RegValue::Type::String) {
        return false;
    }
    value = stored->Text;
    return true;
}

bool MemoryRegistry::WriteInteger(const std::string& name, std::int32_t value)
{
    RegValue stored;
    stored.Kind = RegValue::Type::Dword;
    stored.Dword = static_cast<std::uint32_t>(value);
    return StoreValue(open_, RefuseWrite, name, std::move(stored));
}

bool MemoryRegistry::WriteString(const std::string& name, const std::string& value)
{
    RegValue stored;
    stored.Kind = RegValue::Type::String;
    stored.Text = value;
    return StoreValue(open_, RefuseWrite, name, std::move(stored));
}

std::vector<std::string> MemoryRegistry::GetValueNames()
{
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
