// The Info window: what the program is, its version and its licence; shown, never modal.
#pragma once

#include <string>

#include "tempix/view/Controls.h"

namespace tempix {

// A dialog-style window, centred on the screen, not sizeable. It exists from
// start-up to the end and is only shown and hidden; it has no commands of
// its own and is closed with its close box.
struct TInfoForm {
    static constexpr int ClientWidth = 266;
    static constexpr int ClientHeight = 135;

    TInfoForm();

    // Shows the window without making it modal (also when it is shown
    // already). Each request is counted: the front end brings the window
    // to the front and gives it the focus once per request, never when it
    // merely renders what is shown.
    void Show() {
        Visible = true;
        ++ShowRequests;
    }
    // The close box.
    void FormClose() { Visible = false; }

    std::string Caption;
    bool Visible = false;
    unsigned ShowRequests = 0;
    TGroupBox Bevel1; // frames the picture and the two lines beside it
    TLabel Label1;    // the program and its version (bold)
    TLabel Label2;    // what it is
    TLabel Label3;    // below the bevel: the licence, wrapped to the width
    // The receiver maker's picture; the front end loads it by this name.
    std::string Image1Name;
    std::string Image1Hint;
};

} // namespace tempix
