// What every registry store shares: key names, and finding, setting and
// reading the values of a key.
#include "platform/Registry.h"

#include <algorithm>
#include <utility>

namespace tempix {

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

RegValue RegValue::OfDword(std::int32_t value) {
    RegValue v;
    v.Kind = Type::Dword;
    v.Dword = static_cast<std::uint32_t>(value);
    return v;
}

RegValue RegValue::OfText(std::string text) {
    RegValue v;
    v.Kind = Type::String;
    v.Text = std::move(text);
    return v;
}

std::string NormaliseKey(const std::string& key) {
    const auto first = key.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = key.find_last_not_of('\\');
    std::string result = key.substr(first, last - first + 1);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

bool SameRegName(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

RegValue* FindValue(RegValues& values, const std::string& name) {
    for (auto& [stored, value] : values) {
        if (SameRegName(stored, name)) {
            return &value;
        }
    }
    return nullptr;
}

void SetValue(RegValues& values, const std::string& name, RegValue value) {
    if (RegValue* existing = FindValue(values, name)) {
        *existing = std::move(value);
    } else {
        values.emplace_back(name, std::move(value));
    }
}

bool ReadDwordValue(const RegValue* stored, std::int32_t& value) {
    if (stored == nullptr || stored->Kind != RegValue::Type::Dword) {
        return false;
    }
    value = static_cast<std::int32_t>(stored->Dword);
    return true;
}

bool ReadTextValue(const RegValue* stored, std::string& value) {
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

} // namespace tempix
