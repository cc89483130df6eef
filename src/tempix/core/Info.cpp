// The Info window: its fixed texts.
#include "tempix/core/Info.h"

#include "tempix/core/About.h"

namespace tempix {

TInfoForm::TInfoForm() {
    Caption = "Info";
    Label1.Caption = std::string("Tempix ") + ProductVersion;
    Label1.Bold = true;
    Label2.Caption = "Driver for the Orvik Skyvane time receiver";
    Label3.Caption = LicenseLine;
    Image1Name = "orvik";
    Image1Hint = "Orvik";
}

} // namespace tempix
