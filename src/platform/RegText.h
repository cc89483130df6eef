// Registry text: the registry export format that the file registry is kept in, read and written.
#pragma once

#include <optional>
#include <string>

#include "platform/Registry.h"

namespace tempix {

// The format is that of a registry export, one that a person can read and
// edit:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Valdorn\Tempix]
//   "State"=dword:00000002
//   "Logname"="/var/log/tempix.log"
//
// Reading accepts what a real export holds: the header "REGEDIT4" or
// "Windows Registry Editor Version 5.00", a UTF-8 byte order mark, UTF-16LE
// (as Windows exports it), CR LF or LF line ends, blank lines, "; comment"
// lines, spaces around "=", upper or lower case hex and type names. Values:
// "text", dword:XXXXXXXX, hex:XX,XX,... (binary) and hex(N):XX,... (a value
// of type N as bytes: hex(0) none, hex(2) expandable string, hex(7)
// multiple strings, hex(b) 64-bit number, ...); a list of bytes goes on to
// the next line after a "\" at the end of a line, leading blanks of the
// next line not counting. The texts of hex(1), hex(2) and hex(7) are
// UTF-16LE in a "Version 5.00" file and 8-bit in a "REGEDIT4" one; they are
// kept as 8-bit (UTF-8) text. "@" names the key's unnamed value.
// Texts escape "\" as "\\" and '"' as "\""; "\n" and "\r" stand for a line
// feed and a carriage return; any other backslash is taken literally, so a
// hand-written "C:\Program Files" loads as meant.
//
// The file is read as an import runs: a key named twice is one key, a
// later value replaces an earlier one of the same name, "[-KEY]" deletes
// the key and its subkeys read so far (until "[KEY]" comes again, the
// values that follow it are dropped) and "NAME"=- deletes that value.
// Keys outside HKEY_LOCAL_MACHINE are not supported. A key's name loses
// the blanks and "\" at its end ("[HKEY_LOCAL_MACHINE\SO\ \]" is the key
// "SO"), so that the name written reads back as itself.
//
// Writing gives the canonical form above (LF line ends; other types as
// hex(N): in lines of at most 80 characters), so comments, layout and the
// deletions, which have done their work, are not kept; every key and value
// is.

// The keys of a file by their path under HKEY_LOCAL_MACHINE, as first
// written (for example "SOFTWARE\Valdorn\Tempix"), in file order.
using RegKeys = NamedList<RegValues, NormaliseKey>;

struct RegFile {
    RegKeys Keys;
};

// Parses the text of a file; on failure sets error to "line N: what".
std::optional<RegFile> ParseRegText(const std::string& text, std::string& error);
std::string FormatRegText(const RegFile& file);

} // namespace tempix
