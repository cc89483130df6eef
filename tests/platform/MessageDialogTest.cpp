// Tests of message dialogs on the terminal and with scripted answers.
#include "platform/MessageDialog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/Files.h"
#include "support/TempDir.h"

namespace tempix {
namespace {

struct Asked {
    MessageAnswer Answer;
    std::string Shown;
};

// One box on the "terminal", its input from a file holding input.
Asked AskConsole(const std::string& input, MessageButtons buttons, MessageIcon icon = MessageIcon::Error,
                 const std::string& text = "Text") {
    test::TempDir dir("tempix-platform");
    test::WriteFile(dir.File("in"), input);
    std::FILE* in = std::fopen(dir.File("in").c_str(), "r");
    std::FILE* out = std::fopen(dir.File("out").c_str(), "w");
    ConsoleMessageDialog dialog(in, out);
    const MessageAnswer answer = dialog.Ask(text, "Tempix Setup", icon, buttons);
    std::fclose(in);
    std::fclose(out);
    return {answer, test::ReadFile(dir.File("out"))};
}

TEST(ConsoleMessageDialog, Answers) {
    const struct {
        std::string Input;
        MessageButtons Buttons;
        MessageAnswer Answer;
    } cases[] = {
        {"y\n", MessageButtons::YesNo, MessageAnswer::Yes},
        {"YES\n", MessageButtons::YesNo, MessageAnswer::Yes},
        {"  Ok \r\n", MessageButtons::YesNo, MessageAnswer::Yes},
        {"yes", MessageButtons::YesNo, MessageAnswer::Yes}, // no line end before the end
        {"n\n", MessageButtons::YesNo, MessageAnswer::No},
        {"\n", MessageButtons::YesNo, MessageAnswer::No},
        {"yess\n", MessageButtons::YesNo, MessageAnswer::No},
        {"", MessageButtons::YesNo, MessageAnswer::No},
        {"ok\n", MessageButtons::OkCancel, MessageAnswer::Ok},
        {"oK\n", MessageButtons::OkCancel, MessageAnswer::Ok},
        {"Y\n", MessageButtons::OkCancel, MessageAnswer::Ok},
        {"cancel\n", MessageButtons::OkCancel, MessageAnswer::Cancel},
        {"", MessageButtons::OkCancel, MessageAnswer::Cancel},
        {"whatever\n", MessageButtons::Ok, MessageAnswer::Ok},
        {"", MessageButtons::Ok, MessageAnswer::Ok},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AskConsole(c.Input, c.Buttons).Answer, c.Answer) << '"' << c.Input << '"';
    }
}

TEST(ConsoleMessageDialog, ShowsCaptionTextAndButtonsAsTheyAre) {
    EXPECT_EQ(AskConsole("no\n", MessageButtons::YesNo, MessageIcon::Error, "a\n\rb \\\\c").Shown,
              "Tempix Setup [error]\na\n\rb \\\\c\n[Yes/No] no\n");
    EXPECT_EQ(AskConsole("ok", MessageButtons::OkCancel, MessageIcon::Information).Shown,
              "Tempix Setup [information]\nText\n[OK/Cancel] ok\n");
    EXPECT_EQ(AskConsole("", MessageButtons::Ok, MessageIcon::None).Shown, "Tempix Setup\nText\n[OK] \n");
    const std::string longText(5000, 'x');
    EXPECT_EQ(AskConsole("\n", MessageButtons::Ok, MessageIcon::None, longText).Shown,
              "Tempix Setup\n" + longText + "\n[OK] \n");
}

TEST(ScriptedMessageDialog, AnswersInOrderThenNegative) {
    ScriptedMessageDialog dialog({true, false});
    EXPECT_EQ(dialog.Ask("1", "c", MessageIcon::Error, MessageButtons::YesNo), MessageAnswer::Yes);
    EXPECT_EQ(dialog.Ask("2", "c", MessageIcon::Information, MessageButtons::OkCancel),
              MessageAnswer::Cancel);
    EXPECT_EQ(dialog.Ask("3", "c", MessageIcon::Error, MessageButtons::YesNo), MessageAnswer::No);
    ASSERT_EQ(dialog.Boxes.size(), 3u);
    EXPECT_EQ(dialog.Boxes[1].Text, "2");
    EXPECT_EQ(dialog.Boxes[1].Buttons, MessageButtons::OkCancel);
}

} // namespace
} // namespace tempix
