// The help command of the main window and the preferences dialog: the HTML page or a message.
#pragma once

#include <string>

namespace tempix {

class UserMessageBox;
class Shell;

// Opens the page in the program the desktop associates with it; a missing
// page is reported in an error box "HTML HELP System" with its path, and
// so is a page that no program could be started to show.
void OpenHelpPage(Shell& files, UserMessageBox& messages, const std::string& helpFile);

} // namespace tempix
