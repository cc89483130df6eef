// Qt message boxes for setup, in a library that setup loads only when a display is there.
#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace {

// The numbers of MessageIcon, MessageButtons and MessageAnswer.
enum : int { IconNone = 0, IconError = 1, IconInformation = 2 };
enum : int { ButtonsOk = 0, ButtonsYesNo = 1, ButtonsOkCancel = 2 };
enum : int { AnswerOk = 0, AnswerCancel = 1, AnswerYes = 2, AnswerNo = 3 };

int argc = 1;
char name[] = "setup";
char* argv[] = {name, nullptr};

// One application for the program's life. It is never deleted: taking it
// down among the exit handlers, after parts of Qt are gone, would crash.
void App() {
    if (QApplication::instance() == nullptr) {
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int TempixMessageProbe(void) {
    App();
    return 1;
}

__attribute__((visibility("default"))) int TempixMessageAsk(const char* text, const char* caption, int icon,
                                                            int buttons) {
    App();
    // The texts break their lines with LF CR; on screen that is one break.
    QString shown = QString::fromLocal8Bit(text);
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox box(icon == IconError         ? QMessageBox::Critical
                    : icon == IconInformation ? QMessageBox::Information
                                              : QMessageBox::NoIcon,
                    QString::fromLocal8Bit(caption), shown);
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    case ButtonsYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case ButtonsOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return AnswerOk;
    case QMessageBox::Yes:
        return AnswerYes;
    case QMessageBox::No:
        return AnswerNo;
    case QMessageBox::Cancel:
        return AnswerCancel;
    default:
        return buttons == ButtonsYesNo ? AnswerNo : buttons == ButtonsOkCancel ? AnswerCancel : AnswerOk;
    }
}

} // extern "C"
