// Tests of setup's Qt message boxes, on real widgets (offscreen): texts, caption, icon, buttons and answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "platform/MessageDialog.h"

// Under the leak checker: fontconfig keeps its caches to the end of the
// process, and Qt never hands them back.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int TempixMessageProbe(void);
extern "C" int TempixMessageAsk(const char* text, const char* caption, int icon, int buttons);

namespace tempix {
namespace {

struct Seen {
    QString Text;
    QString Title;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

// Shows a box through the library's entry and, once it is up, records it
// and answers with the given button (or closes it with Escape when none).
int AskAndAnswer(const char* text, int icon, int buttons, QMessageBox::StandardButton press, Seen& seen) {
    TempixMessageProbe();
    std::function<void()> answer;
    answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(10, answer);
            return;
        }
        seen = {box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        if (press == QMessageBox::NoButton) {
            box->reject();
        } else {
            box->button(press)->click();
        }
    };
    QTimer::singleShot(0, answer);
    return TempixMessageAsk(text, "Tempix Setup", icon, buttons);
}

TEST(SetupQtMessages, ShowTextCaptionIconAndButtons) {
    const struct {
        MessageIcon Icon;
        MessageButtons Buttons;
        QMessageBox::StandardButton Press;
        MessageAnswer Answer;
        QMessageBox::Icon ShownIcon;
        QMessageBox::StandardButtons Shown;
    } cases[] = {
        {MessageIcon::Error, MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok, QMessageBox::Critical,
         QMessageBox::Ok},
        {MessageIcon::Error, MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes,
         QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No},
        {MessageIcon::Error, MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No, QMessageBox::Critical,
         QMessageBox::Yes | QMessageBox::No},
        {MessageIcon::Error, MessageButtons::YesNo, QMessageBox::NoButton, MessageAnswer::No,
         QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No},
        {MessageIcon::Information, MessageButtons::OkCancel, QMessageBox::Ok, MessageAnswer::Ok,
         QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
        {MessageIcon::Information, MessageButtons::OkCancel, QMessageBox::Cancel, MessageAnswer::Cancel,
         QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
        {MessageIcon::Information, MessageButtons::OkCancel, QMessageBox::NoButton, MessageAnswer::Cancel,
         QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const auto& c : cases) {
        Seen seen;
        const int answer = AskAndAnswer("first line\n\rsecond \"line\" C:\\opt !", static_cast<int>(c.Icon),
                                        static_cast<int>(c.Buttons), c.Press, seen);
        EXPECT_EQ(answer, static_cast<int>(c.Answer));
        EXPECT_EQ(seen.Title, "Tempix Setup");
        // LF CR is one line break on screen.
        EXPECT_EQ(seen.Text, "first line\nsecond \"line\" C:\\opt !");
        EXPECT_EQ(seen.Icon, c.ShownIcon);
        EXPECT_EQ(seen.Buttons, c.Shown);
    }
}

} // namespace
} // namespace tempix
