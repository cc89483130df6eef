// Registry text: the registry export format that the file registry is kept in, read and written.
#include "platform/RegText.h"

#include <cstdio>
#include <cstring>

namespace tempix {

namespace {

constexpr const char* Root = "HKEY_LOCAL_MACHINE";
constexpr const char* Header4 = "REGEDIT4";
constexpr const char* Header5 = "Windows Registry Editor Version 5.00";
// Lines of bytes are broken before they grow longer than this.
constexpr std::size_t LineWidth = 80;

void AppendUtf8(std::string& out, std::uint32_t cp) {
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

// UTF-16LE (a file saved by the Windows registry editor, or the bytes of a
// text value in one) to UTF-8. Unpaired surrogates become U+FFFD so that
// the text stays valid; an odd last byte is dropped.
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
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

std::size_t SkipSpaces(const std::string& s, std::size_t pos) {
    while (pos < s.size() && IsSpace(s[pos])) {
        ++pos;
    }
    return pos;
}

std::string Trim(const std::string& s) {
    std::size_t b = SkipSpaces(s, 0);
    std::size_t e = s.size();
    while (e > b && IsSpace(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// The name a key line's path stands for: without the "\" that join it to
// the root and without blanks and "\" at its end, taken off together until
// neither is left, since a key line loses its blanks before the "]" and the
// path its last "\". So the name written in a key line reads back as
// itself: "SO\ \" is "SO", not "SO\ " that would load as "SO" next time.
std::string KeyName(const std::string& path) {
    const std::size_t first = path.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = path.find_last_not_of("\\ \t");
    return last == std::string::npos || last < first ? std::string() : path.substr(first, last - first + 1);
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
            const char* escaped = std::strchr("\\\"nr", n);
            if (n != '\0' && escaped != nullptr) {
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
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
    pos = SkipSpaces(s, pos);
    return pos == s.size() || s[pos] == ';';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// 1 to maxDigits hex digits, nothing else.
bool ParseHex(const std::string& digits, std::size_t maxDigits, std::uint32_t& value) {
    if (digits.empty() || digits.size() > maxDigits) {
        return false;
    }
    std::uint32_t v = 0;
    for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    value = v;
    return true;
}

bool StartsWithNoCase(const std::string& s, std::size_t pos, const char* word) {
    std::size_t n = std::strlen(word);
    return s.size() - pos >= n && SameRegName(s.substr(pos, n), word);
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

// The lines of a text, one at a time, with their numbers; CR LF and LF ends.
class Lines {
  public:
    explicit Lines(const std::string& text) : text_(text) {}
    bool Next(std::string& line) {
        if (pos_ >= text_.size()) {
            return false;
        }
        std::size_t end = text_.find('\n', pos_);
        std::size_t stop = end == std::string::npos ? text_.size() : end;
        line.assign(text_, pos_, stop - pos_);
        pos_ = end == std::string::npos ? text_.size() : end + 1;
        ++number_;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    }
    std::size_t Number() const { return number_; }

  private:
    const std::string& text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

class Parser {
  public:
    explicit Parser(const std::string& text) : lines_(text) {}
    std::optional<RegFile> Run(std::string& error);

  private:
    bool Fail(const std::string& what) {
        error_ = "line " + std::to_string(lines_.Number()) + ": " + what;
        return false;
    }
    bool NextLine(std::string& line) {
        if (!lines_.Next(line)) {
            return false;
        }
        if (line.find('\0') != std::string::npos) {
            return Fail("NUL byte in the text (binary data or a torn file)");
        }
        return true;
    }
    bool KeyLine(const std::string& line);
    bool ValueLine(const std::string& line);
    bool ReadBytes(const std::string& line, std::size_t pos, const std::string& name, std::string& bytes);

    Lines lines_;
    std::string error_;
    RegFile file_;
    RegValues* current_ = nullptr; // the key the values go to
    bool inDeleted_ = false;       // after "[-KEY]": values are dropped
    bool version5_ = false;        // texts as bytes are UTF-16LE
};

std::optional<RegFile> Parser::Run(std::string& error) {
    bool headerSeen = false;
    std::string raw;
    while (NextLine(raw)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        bool ok = true;
        if (!headerSeen) {
            if (line != Header4 && line != Header5) {
                ok = Fail(
                    "expected the header \"REGEDIT4\" or \"Windows Registry Editor Version 5.00\", found \"" +
                    line.substr(0, 40) + "\"");
            }
            headerSeen = true;
            version5_ = line == Header5;
        } else if (line[0] == '[') {
            ok = KeyLine(line);
        } else {
            ok = ValueLine(line);
        }
        if (!ok) {
            break;
        }
    }
    if (error_.empty() && !headerSeen) {
        error_ = "line " + std::to_string(lines_.Number() == 0 ? 1 : lines_.Number()) +
                 ": empty file, the header \"REGEDIT4\" is missing";
    }
    if (!error_.empty()) {
        error = error_;
        return std::nullopt;
    }
    return std::move(file_);
}

bool Parser::KeyLine(const std::string& line) {
    // The first "]" that only blanks or a comment follow closes the key.
    std::size_t close = line.find(']');
    while (close != std::string::npos && !OnlyCommentLeft(line, close + 1)) {
        close = line.find(']', close + 1);
    }
    if (close == std::string::npos) {
        return Fail("key line without closing \"]\"");
    }
    std::string path = Trim(line.substr(1, close - 1));
    const bool deletion = !path.empty() && path[0] == '-';
    if (deletion) {
        path = Trim(path.substr(1));
    }
    std::size_t rootLen = std::strlen(Root);
    if (path.size() < rootLen || !SameRegName(path.substr(0, rootLen), Root) ||
        (path.size() > rootLen && path[rootLen] != '\\')) {
        return Fail("key \"" + path + "\" is not under HKEY_LOCAL_MACHINE");
    }
    std::string name = KeyName(path.substr(rootLen));
    if (deletion) {
        // The key and everything under it; the root is above every key.
        const std::string normal = NormaliseKey(name);
        file_.Keys.ErasePrefix(normal.empty() ? normal : normal + "\\");
        file_.Keys.Erase(name);
        current_ = nullptr;
        inDeleted_ = true;
        return true;
    }
    current_ = &file_.Keys.Ensure(name);
    inDeleted_ = false;
    return true;
}

bool Parser::ValueLine(const std::string& line) {
    std::string name;
    std::size_t p = 0;
    if (line[0] == '"') {
        if (!ReadQuoted(line, p, name)) {
            return Fail("value name without closing quote");
        }
    } else if (line[0] == '@') {
        p = 1; // the key's unnamed value
    } else {
        return Fail("expected a key \"[...]\", a value \"\"Name\"=...\" or a \"; comment\"");
    }
    if (current_ == nullptr && !inDeleted_) {
        return Fail("value \"" + name + "\" before the first key");
    }
    p = SkipSpaces(line, p);
    if (p >= line.size() || line[p] != '=') {
        return Fail("\"=\" missing after value name \"" + name + "\"");
    }
    p = SkipSpaces(line, p + 1);

    RegValue value;
    if (p < line.size() && line[p] == '"') {
        value.Kind = RegValue::Type::String;
        if (!ReadQuoted(line, p, value.Text)) {
            return Fail("text of \"" + name + "\" without closing quote");
        }
    } else if (StartsWithNoCase(line, p, "dword:")) {
        p += 6;
        std::size_t q = p;
        while (q < line.size() && !IsSpace(line[q]) && line[q] != ';') {
            ++q;
        }
        value.Kind = RegValue::Type::Dword;
        if (!ParseHex(line.substr(p, q - p), 8, value.Dword)) {
            return Fail("value of \"" + name + "\" is not 1 to 8 hex digits: \"" + line.substr(p, q - p) +
                        "\"");
        }
        p = q;
    } else if (p < line.size() && line[p] == '-') {
        if (!OnlyCommentLeft(line, p + 1)) {
            return Fail("unexpected text after the deletion of \"" + name + "\"");
        }
        if (current_ != nullptr) {
            current_->Erase(name);
        }
        return true;
    } else if (StartsWithNoCase(line, p, "hex")) {
        value.Kind = RegValue::Type::Data;
        value.DataType = RegBinary;
        p += 3;
        if (p < line.size() && line[p] == '(') {
            std::size_t close = line.find(')', p);
            if (close == std::string::npos ||
                !ParseHex(Trim(line.substr(p + 1, close - p - 1)), 8, value.DataType)) {
                return Fail("value \"" + name + "\": the type in \"hex(...)\" is not 1 to 8 hex digits");
            }
            p = close + 1;
        }
        if (p >= line.size() || line[p] != ':') {
            return Fail("\":\" missing after the type of \"" + name + "\"");
        }
        if (!ReadBytes(line, p + 1, name, value.Bytes)) {
            return false;
        }
        const std::uint32_t t = value.DataType;
        if (version5_ && (t == RegSz || t == RegExpandSz || t == RegMultiSz)) {
            value.Bytes = Utf16LeToUtf8(value.Bytes);
        }
        p = std::string::npos;
    } else {
        std::string rest = line.substr(p);
        std::size_t colon = rest.find(':');
        return Fail("value \"" + name + "\" has unknown type \"" +
                    (colon == std::string::npos ? rest : rest.substr(0, colon)) +
                    "\" (a \"text\", dword:, hex: or hex(N): is expected)");
    }
    if (p != std::string::npos && !OnlyCommentLeft(line, p)) {
        return Fail("unexpected text after the value of \"" + name + "\"");
    }
    if (current_ != nullptr) {
        current_->Set(name, std::move(value));
    }
    return true;
}

// Bytes "XX,XX,..." from line[pos] on; a "\" at the end of a line goes on
// with the next line.
bool Parser::ReadBytes(const std::string& first, std::size_t pos, const std::string& name,
                       std::string& bytes) {
    std::string line = first;
    bool needComma = false;
    for (;;) {
        pos = SkipSpaces(line, pos);
        if (pos == line.size() || line[pos] == ';') {
            return true;
        }
        if (line[pos] == '\\' && SkipSpaces(line, pos + 1) == line.size()) {
            if (!NextLine(line)) {
                return error_.empty(); // a list that ends the file ends there
            }
            pos = 0;
            continue;
        }
        if (needComma) {
            if (line[pos] != ',') {
                return Fail("value \"" + name + "\": \",\" expected between bytes, found \"" +
                            line.substr(pos, 8) + "\"");
            }
            ++pos;
            needComma = false;
            continue;
        }
        std::size_t q = line.find_first_of(", \t;\\", pos);
        q = q == std::string::npos ? line.size() : q;
        std::uint32_t b = 0;
        if (!ParseHex(line.substr(pos, q - pos), 2, b)) {
            return Fail("value \"" + name + "\": \"" + line.substr(pos, q > pos ? q - pos : 1) +
                        "\" is not a hex byte");
        }
        bytes += static_cast<char>(b);
        pos = q;
        needComma = true;
    }
}

void FormatBytes(std::string& out, std::size_t lineStart, const std::string& bytes) {
    static const char Digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool last = i + 1 == bytes.size();
        // "xx" and its "," and room for the "\" that would break the line.
        const std::size_t need = last ? 3 : 4;
        if (i > 0 && out.size() - lineStart + need > LineWidth) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += Digits[b >> 4];
        out += Digits[b & 15];
        if (!last) {
            out += ',';
        }
    }
}

} // namespace

std::optional<RegFile> ParseRegText(const std::string& raw, std::string& error) {
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF &&
        static_cast<unsigned char>(raw[1]) == 0xFE) {
        return Parser(Utf16LeToUtf8(raw.substr(2))).Run(error);
    }
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return Parser(raw.substr(3)).Run(error);
    }
    return Parser(raw).Run(error);
}

std::string FormatRegText(const RegFile& file) {
    std::string out = Header4;
    out += '\n';
    for (const auto& [key, values] : file.Keys) {
        out += '\n';
        out += '[';
        out += Root;
        // A key made through the registry calls may still end in blanks.
        const std::string keyName = KeyName(key);
        if (!keyName.empty()) {
            out += '\\';
            out += keyName;
        }
        out += "]\n";
        for (const auto& [name, v] : values) {
            const std::size_t lineStart = out.size();
            out += name.empty() ? std::string("@") : Quote(name);
            out += '=';
            char buf[24];
            switch (v.Kind) {
            case RegValue::Type::Dword:
                std::snprintf(buf, sizeof buf, "dword:%08x", v.Dword);
                out += buf;
                break;
            case RegValue::Type::String:
                out += Quote(v.Text);
                break;
            case RegValue::Type::Data:
                if (v.DataType == RegBinary) {
                    out += "hex:";
                } else {
                    std::snprintf(buf, sizeof buf, "hex(%x):", v.DataType);
                    out += buf;
                }
                FormatBytes(out, lineStart, v.Bytes);
                break;
            }
            out += '\n';
        }
    }
    return out;
}

} // namespace tempix
