// Registry store: the settings and three colours under \SOFTWARE\Valdorn\Tempix.
#include "tempix/settings/Reg.h"

#include "platform/Registry.h"
#include "platform/Shell.h"

namespace tempix {

namespace {

constexpr const char* SettingsKey = "\\SOFTWARE\\Valdorn\\Tempix";
constexpr const char* InstallKey = "\\SOFTWARE\\Valdorn";
constexpr const char* InstallValue = "TEMPIX_InstPath";
constexpr const char* CheckValueName = "Tempix";

// A stored colour is two values of 16 bits each: low half first.
struct ColourNames {
    const char* Low;
    const char* High;
};
constexpr ColourNames StateNames{"StateColor1", "StateColor2"};
constexpr ColourNames ErrNames{"ErrColor1", "ErrColor2"};
constexpr ColourNames BackNames{"BackColor1", "BackColor2"};

std::int32_t LowHalf(TColor c) {
    return static_cast<std::int32_t>(c & 0xFFFFu);
}
std::int32_t HighHalf(TColor c) {
    return static_cast<std::int32_t>((c >> 16) & 0xFFFFu);
}

// Every read keeps the field as it was when it fails, and clears ok.
void ReadByte(Registry& reg, const char* name, std::uint8_t& field, bool& ok) {
    std::int32_t v = 0;
    if (reg.ReadInteger(name, v)) {
        field = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) & 0xFFu);
    } else {
        ok = false;
    }
}

void ReadInt(Registry& reg, const char* name, std::int32_t& field, bool& ok) {
    std::int32_t v = 0;
    if (reg.ReadInteger(name, v)) {
        field = v;
    } else {
        ok = false;
    }
}

void ReadFlag(Registry& reg, const char* name, bool& field, bool& ok) {
    std::int32_t v = 0;
    if (reg.ReadInteger(name, v)) {
        field = v != 0;
    } else {
        ok = false;
    }
}

void ReadText(Registry& reg, const char* name, std::string& field, bool& ok) {
    std::string v;
    if (reg.ReadString(name, v)) {
        field = v;
    } else {
        ok = false;
    }
}

// The colour set is the live one: a colour is taken while no read so far
// has failed, and only whole. Taking the low half alone when the high half
// fails would leave a colour that was never chosen (0x00FF00FF would turn
// into near-black 0x000000FF). A colour is red, green and blue, 0x00000000
// to 0x00FFFFFF: a half beyond that (a low half over 0xFFFF, a high half
// over 0xFF, such as the 0xFFFF of 0xFFFFFFFF or the 0x8000 of a system
// colour number) fails as a value of the wrong type does, since the
// pictures and texts would be drawn in a colour nobody chose.
void ReadColour(Registry& reg, const ColourNames& names, TColor& colour, bool& ok) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!reg.ReadInteger(names.Low, low) || static_cast<std::uint32_t>(low) > 0xFFFFu) {
        ok = false;
    }
    if (!reg.ReadInteger(names.High, high) || static_cast<std::uint32_t>(high) > 0xFFu) {
        ok = false;
    }
    if (ok) {
        colour = static_cast<TColor>(low) + static_cast<TColor>(high) * 65536u;
    }
}

// FNV-1a (32 bits) over 32-bit little-endian words.
struct Fnv1a {
    std::uint32_t Hash = 2166136261u;
    void Word(std::uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            Hash ^= (w >> (8 * i)) & 0xFFu;
            Hash *= 16777619u;
        }
    }
};

} // namespace

// The check value: FNV-1a (offset basis 2166136261, prime 16777619) over
// these fourteen inputs, in this order, each as one 32-bit word fed low
// byte first: State, ComPort, Baud, MsgPopUp, the length of Log.FileName,
// AllowPopUp, Log.Active, OneSync, AllowDiff, Diff, NormCheck (flags as
// 0 or 1), TextColor, StateColor, ErrColor. Nothing else enters it, so it
// flags a hand edit or a partly failed save of these values while
// TimeFormat, DateFormat, BackColor and the text of the log name may change
// freely. The result is the 32-bit hash read as a signed number.
std::int32_t SettingsCheck(const TOptRec& rec, const TColorSet& colors) {
    Fnv1a h;
    h.Word(PortStateNumber(rec.State));
    h.Word(rec.ComPort);
    h.Word(static_cast<std::uint32_t>(rec.Baud));
    h.Word(static_cast<std::uint32_t>(rec.MsgPopUp));
    h.Word(static_cast<std::uint32_t>(rec.Log.FileName.size()));
    h.Word(rec.AllowPopUp ? 1u : 0u);
    h.Word(rec.Log.Active ? 1u : 0u);
    h.Word(rec.OneSync ? 1u : 0u);
    h.Word(rec.AllowDiff ? 1u : 0u);
    h.Word(static_cast<std::uint32_t>(rec.Diff));
    h.Word(rec.NormCheck ? 1u : 0u);
    h.Word(colors.TextColor);
    h.Word(colors.StateColor);
    h.Word(colors.ErrColor);
    return static_cast<std::int32_t>(h.Hash);
}

bool SaveSettings(Registry& reg, const TOptRec& rec, const TColorSet& colors) {
    if (!reg.OpenKey(SettingsKey, true)) {
        return false;
    }
    bool result = true;
    // Each write on its own: one refused value does not stop the others;
    // the check value, written last, flags the mix at the next start.
    auto num = [&](const char* name, std::int32_t v) {
        if (!reg.WriteInteger(name, v)) {
            result = false;
        }
    };
    auto flag = [&](const char* name, bool v) { num(name, v ? 1 : 0); };

    num("State", PortStateNumber(rec.State));
    num("ComPort", rec.ComPort);
    num("Baud", rec.Baud);
    num("MsgPopUp", rec.MsgPopUp);
    flag("AllowPopUp", rec.AllowPopUp);
    if (!reg.WriteString("Logname", rec.Log.FileName)) {
        result = false;
    }
    flag("AllowLog", rec.Log.Active);
    flag("OneSync", rec.OneSync);
    flag("AllowDiff", rec.AllowDiff);
    num("Diff", rec.Diff);
    flag("NormCheck", rec.NormCheck);
    num(StateNames.Low, LowHalf(colors.StateColor));
    num(StateNames.High, HighHalf(colors.StateColor));
    num(ErrNames.Low, LowHalf(colors.ErrColor));
    num(ErrNames.High, HighHalf(colors.ErrColor));
    num(BackNames.Low, LowHalf(colors.BackColor));
    num(BackNames.High, HighHalf(colors.BackColor));
    num("TimeFormat", rec.TimeFormat);
    num("DateFormat", rec.DateFormat);
    num(CheckValueName, SettingsCheck(rec, colors));
    // A store that commits at the close has written nothing if that fails.
    if (!reg.CloseKey()) {
        result = false;
    }
    return result;
}

void LoadSettings(Registry& reg, Shell& shell, TOptRec& rec, TColorSet& colors, std::string& helpFile,
                  bool& readOk, bool& checkOk) {
    readOk = true;

    // The help page lies under the folder the setup program recorded, when
    // it is there; otherwise it stays relative to the working folder.
    if (reg.OpenKey(InstallKey, false)) {
        std::string instPath;
        if (!reg.ReadString(InstallValue, instPath)) {
            instPath.clear();
        }
        std::string p = instPath + "\\" + helpFile;
        if (shell.FileExists(p)) {
            helpFile = p;
        }
        reg.CloseKey();
    }

    if (!reg.OpenKey(SettingsKey, false)) {
        readOk = false;
        return;
    }
    // The port state is stored as its number, whatever the number is.
    std::uint8_t state = PortStateNumber(rec.State);
    ReadByte(reg, "State", state, readOk);
    rec.State = static_cast<TPortState>(state);
    ReadByte(reg, "ComPort", rec.ComPort, readOk);
    ReadInt(reg, "Baud", rec.Baud, readOk);
    ReadInt(reg, "MsgPopUp", rec.MsgPopUp, readOk);
    ReadFlag(reg, "AllowPopUp", rec.AllowPopUp, readOk);
    ReadText(reg, "Logname", rec.Log.FileName, readOk);
    ReadFlag(reg, "AllowLog", rec.Log.Active, readOk);
    ReadFlag(reg, "OneSync", rec.OneSync, readOk);
    ReadFlag(reg, "AllowDiff", rec.AllowDiff, readOk);
    ReadInt(reg, "Diff", rec.Diff, readOk);
    ReadFlag(reg, "NormCheck", rec.NormCheck, readOk);

    ReadColour(reg, StateNames, colors.StateColor, readOk);
    ReadColour(reg, ErrNames, colors.ErrColor, readOk);
    ReadColour(reg, BackNames, colors.BackColor, readOk);

    ReadByte(reg, "TimeFormat", rec.TimeFormat, readOk);
    ReadByte(reg, "DateFormat", rec.DateFormat, readOk);

    std::int32_t stored = 0;
    bool present = reg.ReadInteger(CheckValueName, stored);
    if (!present) {
        readOk = false;
    }
    // A check value that could not be read never matches.
    checkOk = present && stored == SettingsCheck(rec, colors);
    reg.CloseKey();
}

} // namespace tempix
