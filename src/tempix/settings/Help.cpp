// The help command of the main window and the preferences dialog: the HTML page or a message.
#include "tempix/settings/Help.h"

#include "platform/Dialogs.h"
#include "platform/Shell.h"

namespace tempix {

void OpenHelpPage(Shell& files, MessageBox& messages, const std::string& helpFile) {
    if (files.FileExists(helpFile)) {
        files.OpenDocument(helpFile);
    } else {
        messages.Show("Could not find file \"" + helpFile + "\" !", "HTML HELP System", MessageIcon::Error);
    }
}

} // namespace tempix
