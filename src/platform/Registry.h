// The settings store's interface: a registry of keys under HKEY_LOCAL_MACHINE holding typed values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

// A stored value: a DWORD, a string, or the bytes of any other registry
// type (a binary, an expandable or multiple string, a 64-bit number, ...).
struct RegValue {
    enum class Type { Dword, String, Data } Kind = Type::Dword;
    std::uint32_t Dword = 0;
    std::string Text;
    // Data: the registry's number of the type and the value's bytes. The
    // text types (1, 2, 7) hold 8-bit (UTF-8) text with its NUL bytes, as a
    // "REGEDIT4" file writes them.
    std::uint32_t DataType = 0;
    std::string Bytes;

    static RegValue OfDword(std::int32_t value);
    static RegValue OfText(std::string text);
    static RegValue OfData(std::uint32_t type, std::string bytes);
};

// The registry's numbers of the value types the store meets.
constexpr std::uint32_t RegNone = 0;
constexpr std::uint32_t RegSz = 1;
constexpr std::uint32_t RegExpandSz = 2;
constexpr std::uint32_t RegBinary = 3;
constexpr std::uint32_t RegDword = 4;
constexpr std::uint32_t RegMultiSz = 7;
constexpr std::uint32_t RegQword = 11;

// A key path without leading or trailing "\", its case kept.
std::string TrimKey(const std::string& key);
// Key paths match in this form: no leading or trailing "\", upper case.
std::string NormaliseKey(const std::string& key);
// Value names match in this form: (ASCII) upper case.
std::string NormaliseName(const std::string& name);
// Key and value names match without regard to (ASCII) case.
bool SameRegName(const std::string& a, const std::string& b);

// Named entries in stored order, found by name in logarithmic time: the
// keys of a file, or the values of a key. A name matches in the form that
// Normalise gives it and keeps the spelling it was first stored with.
// Erasing leaves a gap that the next walk through the entries closes, so
// that any number of erasures costs linear time.
template <typename T, std::string (*Normalise)(const std::string&)> class NamedList {
  public:
    using Entry = std::pair<std::string, T>;

    NamedList() = default;
    // Later entries of a name already given replace the earlier one.
    NamedList(const std::vector<Entry>& entries) { // implicit: the list of entries it stands for
        for (const Entry& e : entries) {
            Set(e.first, e.second);
        }
    }

    T* Find(const std::string& name) {
        auto it = index_.find(Normalise(name));
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const T* Find(const std::string& name) const {
        auto it = index_.find(Normalise(name));
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    // The entry of that name, appended empty when there is none.
    T& Ensure(const std::string& name) {
        auto [it, added] = index_.try_emplace(Normalise(name), entries_.size());
        if (added) {
            entries_.emplace_back(name, T{});
            dead_.push_back(false);
        }
        return entries_[it->second].second;
    }
    // Replaces the entry of that name, whose stored name keeps its
    // spelling, or appends it.
    T& Set(const std::string& name, T value) {
        T& slot = Ensure(name);
        slot = std::move(value);
        return slot;
    }
    bool Erase(const std::string& name) { return EraseAt(index_.find(Normalise(name))); }
    // Erases every entry whose matched form begins with prefix (already in
    // that form); a key's subkeys are the prefix "KEY\".
    void ErasePrefix(const std::string& prefix) {
        auto it = index_.lower_bound(prefix);
        while (it != index_.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
            EraseAt(it++);
        }
    }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }
    // Walks see the entries in stored order. A name must not be changed
    // through them.
    typename std::vector<Entry>::iterator begin() { return Compact().begin(); }
    typename std::vector<Entry>::iterator end() { return Compact().end(); }
    typename std::vector<Entry>::const_iterator begin() const { return Compact().begin(); }
    typename std::vector<Entry>::const_iterator end() const { return Compact().end(); }
    Entry& operator[](std::size_t i) { return Compact()[i]; }
    const Entry& operator[](std::size_t i) const { return Compact()[i]; }

  private:
    using Index = std::map<std::string, std::size_t>;

    bool EraseAt(typename Index::iterator it) {
        if (it == index_.end()) {
            return false;
        }
        dead_[it->second] = true;
        entries_[it->second].second = T{}; // its content goes at once
        ++deadCount_;
        index_.erase(it);
        return true;
    }
    // Closes the gaps of erased entries, in one pass.
    std::vector<Entry>& Compact() const {
        if (deadCount_ == 0) {
            return entries_;
        }
        std::vector<std::size_t> moved(entries_.size());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!dead_[i]) {
                moved[i] = kept;
                if (kept != i) {
                    entries_[kept] = std::move(entries_[i]);
                }
                ++kept;
            }
        }
        entries_.resize(kept);
        dead_.assign(kept, false);
        for (auto& [name, at] : index_) {
            at = moved[at];
        }
        deadCount_ = 0;
        return entries_;
    }

    // The walk closes gaps also through a const list: the entries it shows
    // are the same.
    mutable std::vector<Entry> entries_;
    mutable std::vector<bool> dead_;
    mutable Index index_;
    mutable std::size_t deadCount_ = 0;
};

// The named values of one key, in stored order.
using RegValues = NamedList<RegValue, NormaliseName>;

// Keys by normalised path, each an ordered list of named values.
struct RegData {
    struct Key {
        RegValues Values;
    };
    std::map<std::string, Key> Keys;
};

// The rules every store follows for reading a found value (or nullptr).
// ReadInteger: false when missing or no DWORD.
bool ReadDwordValue(const RegValue* stored, std::int32_t& value);
// ReadString: missing is empty text and true; false when it is neither a
// string nor an expandable string.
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
