// Message dialogs: a text with a caption, an icon and buttons, answered by the user.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace tempix {

enum class MessageButtons { Ok, YesNo, OkCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class MessageDialog {
  public:
    virtual ~MessageDialog() = default;
    // Shows the text and waits for the answer. A box closed without a
    // button counts as Cancel, or No where there is no Cancel.
    virtual MessageAnswer Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) = 0;
};

// The answer a box gives when the user takes the positive button or not.
MessageAnswer PositiveAnswer(MessageButtons buttons);
MessageAnswer NegativeAnswer(MessageButtons buttons);

// On a terminal: the caption, the text as it is and the buttons go to out;
// one line read from in answers. "y", "yes" or "ok" in any case (spaces
// around do not matter) is the positive answer, anything else the negative
// one; the end of the input counts as No or Cancel.
class ConsoleMessageDialog final : public MessageDialog {
  public:
    ConsoleMessageDialog(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
    MessageAnswer Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons) override;

  private:
    std::FILE* in_;
    std::FILE* out_;
};

// Answers from a script, in order, recording every box; when the script is
// used up the answer is negative.
class ScriptedMessageDialog final : public MessageDialog {
  public:
    struct Shown {
        std::string Text;
        std::string Caption;
        MessageIcon Icon;
        MessageButtons Buttons;
    };
    explicit ScriptedMessageDialog(std::vector<bool> positive = {}) : script_(std::move(positive)) {}
    MessageAnswer Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons) override;
    std::vector<Shown> Boxes;

  private:
    std::vector<bool> script_;
    std::size_t next_ = 0;
};

// Message boxes of a window toolkit, kept in a shared library that is
// loaded only when a display is there, so that a program without one
// needs no toolkit at all. The library exports
//   int TempixMessageProbe(void)   -- 1 when the toolkit starts on the display
//   int TempixMessageAsk(const char* text, const char* caption, int icon, int buttons)
// with icon and buttons as the numbers of MessageIcon and MessageButtons
// and the answer as the number of MessageAnswer.
class PluginMessageDialog final : public MessageDialog {
  public:
    ~PluginMessageDialog() override;
    // True when a display is named ($DISPLAY or $WAYLAND_DISPLAY), the
    // library loads and the toolkit starts there. The start is tried in a
    // child process first: a toolkit that cannot reach its display may end
    // the process that tries.
    bool Load(const std::string& library);
    MessageAnswer Ask(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons) override;

  private:
    void* handle_ = nullptr;
    int (*ask_)(const char*, const char*, int, int) = nullptr;
};

} // namespace tempix
