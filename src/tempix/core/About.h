// What the programs say about themselves: their version and their licence.
#pragma once

namespace tempix {

// The version every program of the project shows.
inline constexpr const char* ProductVersion = "v1.0.1";

// The licence, as --version and the Info window say it.
inline constexpr const char* LicenseLine = "License GPL-3.0-or-later: GNU GPL version 3 or later "
                                           "<https://www.gnu.org/licenses/gpl-3.0.html>";
inline constexpr const char* WarrantyLines =
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

} // namespace tempix
