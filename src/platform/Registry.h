// Registry: keys under HKEY_LOCAL_MACHINE holding typed values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tempix {

// One registry access, like a registry component: open a key, read and
// write its values, close it. Key paths are like "\SOFTWARE\Valdorn\Tempix"
// (leading and trailing backslashes do not matter; case does not matter).
// Writes made while a key is open are committed when it is closed.
class Registry {
public:
    virtual ~Registry() = default;
    // Opens a key with full access, creating it when asked; false when it
    // does not exist (and create is false) or access was refused.
    virtual bool OpenKey(const std::string& key, bool create) = 0;
    // Commits the writes to the open key; false if that failed.
    virtual bool CloseKey() = 0;
    // False when the value is missing or not a DWORD.
    virtual bool ReadInteger(const std::string& name, std::int32_t& value) = 0;
    // Missing: empty text and true. False when it exists and is no string.
    virtual bool ReadString(const std::string& name, std::string& value) = 0;
    virtual bool WriteInteger(const std::string& name, std::int32_t value) = 0;
    virtual bool WriteString(const std::string& name, const std::string& value) = 0;
    // Names of the values of the open key, in stored order.
    virtual std::vector<std::string> GetValueNames() = 0;
};

// A stored value: a DWORD or a string.
struct RegValue {
    enum class Type { Dword, String } Kind = Type::Dword;
    std::uint32_t Dword = 0;
    std::string Text;

    static RegValue OfDword(std::int32_t value);
    static RegValue OfText(std::string text);
};

// The named values of one key, in stored order.
using RegValues = std::vector<std::pair<std::string, RegValue>>;

// Keys by normalised path (no leading or trailing "\", upper case), each
// an ordered list of named values.
struct RegData {
    struct Key {
        RegValues Values;
    };
    std::map<std::string, Key> Keys;
};

std::string NormaliseKey(const std::string& key);
// Key and value names match without regard to (ASCII) case.
bool SameRegName(const std::string& a, const std::string& b);

// The rules every store follows for the values of a key.
// The value of that name; nullptr when there is none.
RegValue* FindValue(RegValues& values, const std::string& name);
// Replaces the value of that name, whose stored name keeps its case, or
// appends it. The type follows the write.
void SetValue(RegValues& values, const std::string& name, RegValue value);
// ReadInteger on a found value (or nullptr): false when missing or no DWORD.
bool ReadDwordValue(const RegValue* stored, std::int32_t& value);
// ReadString on a found value (or nullptr): missing is empty text and true;
// false when it is no string.
bool ReadTextValue(const RegValue* stored, std::string& value);

// A registry in memory, for tests and runs without a store. A key can be
// marked as refusing access or writes to test those failure paths.
class MemoryRegistry : public Registry {
public:
    bool OpenKey(const std::string& key, bool create) override;
    bool CloseKey() override;
    bool ReadInteger(const std::string& name, std::int32_t& value) override;
    bool ReadString(const std::string& name, std::string& value) override;
    bool WriteInteger(const std::string& name, std::int32_t value) override;
    bool WriteString(const std::string& name, const std::string& value) override;
    std::vector<std::string> GetValueNames() override;

    RegData Data;
    std::vector<std::string> RefuseOpen;  // normalised keys that refuse to open
    std::vector<std::string> RefuseWrite; // value names whose writes fail

protected:
    RegData::Key* open_ = nullptr;
};

} // namespace tempix
