// The common dialogs tempix.exe asks the user with: open, save, colour.
#include "wingui/WinDialogs.h"

#include <commdlg.h>

#include <array>

namespace tempix {

// Wraps the Windows common dialogs for opening, saving and choosing a colour. Both file dialogs go
// through RunFileDialog, which turns the filter and extension into the form Windows expects. Each
// Execute returns true only on a choice and otherwise leaves the caller's value unchanged.
std::string FilterOf(const std::string& filter) {
    std::string out = filter;
    for (char& c : out) {
        if (c == '|') {
            c = '\0';
        }
    }
    // The list ends with an empty string: "Text|*.txt" becomes "Text", null, "*.txt", null, null.
    out.push_back('\0');
    out.push_back('\0');
    return out;
}

namespace {

bool RunFileDialog(bool save, HWND owner, const std::string& filter, const std::string& ext,
                   std::string& fileName) {
    std::array<char, MAX_PATH * 4> path{};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    // An empty filter must not pass through FilterOf, whose two nulls would make it non-empty and
    // defeat the null pointer below.
    const std::string filters = filter.empty() ? std::string() : FilterOf(filter);
    ofn.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
    // "*.mfs" as the desktop's default extension is "mfs" here.
    const std::string defExt = ext.rfind("*.", 0) == 0 ? ext.substr(2) : ext;
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // Cancelling and a failing dialog both give FALSE and are treated alike.
    if (chosen == FALSE) {
        return false;
    }
    fileName = path.data();
    return true;
}

} // namespace

bool WinOpenDialog::Execute(std::string& fileName) {
    return RunFileDialog(false, Owner, {}, {}, fileName);
}

bool WinSaveDialog::Execute(const TSaveDialogRec& setup, std::string& fileName) {
    return RunFileDialog(true, Owner, setup.Filter, setup.DefaultExt, fileName);
}

bool WinColorDialog::Execute(TColor& color) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = Owner;
    cc.rgbResult = static_cast<COLORREF>(color & 0xFFFFFFU);
    // The array is a member, so custom colours last from one call to the next on the same object.
    cc.lpCustColors = custom_.data();
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (ChooseColorA(&cc) == FALSE) {
        return false;
    }
    color = static_cast<TColor>(cc.rgbResult);
    return true;
}

} // namespace tempix
