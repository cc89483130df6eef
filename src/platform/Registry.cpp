// What every registry store shares: key and value names, and reading the values of a key.
#include "platform/Registry.h"

#include <algorithm>
#include <utility>

namespace tempix {

namespace {

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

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

RegValue RegValue::OfData(std::uint32_t type, std::string bytes) {
    RegValue v;
    v.Kind = Type::Data;
    v.DataType = type;
    v.Bytes = std::move(bytes);
    return v;
}

std::string TrimKey(const std::string& key) {
    const auto first = key.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = key.find_last_not_of('\\');
    return key.substr(first, last - first + 1);
}

std::string NormaliseKey(const std::string& key) {
    return NormaliseName(TrimKey(key));
}

std::string NormaliseName(const std::string& name) {
    std::string result = name;
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

bool SameRegName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool ReadDwordValue(const RegValue* stored, std::int32_t& value) {
    if (stored == nullptr) {
        return false;
    }
    if (stored->Kind == RegValue::Type::Dword) {
        value = static_cast<std::int32_t>(stored->Dword);
        return true;
    }
    // A DWORD written out as its four bytes ("hex(4):"), low byte first.
    if (stored->Kind == RegValue::Type::Data && stored->DataType == RegDword && stored->Bytes.size() == 4) {
        std::uint32_t v = 0;
        for (std::size_t i = 4; i-- > 0;) {
            v = (v << 8) | static_cast<unsigned char>(stored->Bytes[i]);
        }
        value = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

bool ReadTextValue(const RegValue* stored, std::string& value) {
    if (stored == nullptr) {
        value.clear();
        return true;
    }
    if (stored->Kind == RegValue::Type::String) {
        value = stored->Text;
        return true;
    }
    // A string or an expandable string written out as bytes: the text ends
    // at its NUL. Variables such as %SystemRoot% are left as they stand.
    if (stored->Kind == RegValue::Type::Data &&
        (stored->DataType == RegSz || stored->DataType == RegExpandSz)) {
        value = stored->Bytes.substr(0, stored->Bytes.find('\0'));
        return true;
    }
    return false;
}

} // namespace tempix
