// The help command of the main window and the preferences dialog: the HTML page or a message.
#include "tempix/core/Help.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"

namespace tempix {

void OpenHelpPage(Shell& files, UserMessageBox& messages, const std::string& helpFile) {
    if (files.FileExists(helpFile)) {
        // Without a program to show it (no xdg-open) the key would do nothing.
        if (!files.OpenDocument(helpFile)) {
            messages.Show("Could not open \"" + helpFile +
                              "\": no program to show it was found (xdg-open, from the package xdg-utils).",
                          "HTML HELP System", MessageIcon::Error);
        }
    } else {
        messages.Show("Could not find file \"" + helpFile + "\" !", "HTML HELP System", MessageIcon::Error);
    }
}

} // namespace tempix
