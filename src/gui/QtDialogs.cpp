// The driver's open dialog and message boxes on Qt.
#include "gui/QtDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tempix {

namespace {

QMessageBox* MakeBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    auto* box = new QMessageBox();
    box->setObjectName("MessageBox");
    box->setWindowTitle(ToQString(caption));
    box->setText(ToQString(text));
    box->setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MessageIcon::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case MessageIcon::None:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    return box;
}

} // namespace

bool QtOpenDialog::Execute(std::string& fileName) {
    QFileDialog dialog(parent_);
    dialog.setObjectName("OpenDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    fileName = dialog.selectedFiles().constFirst().toStdString();
    return true;
}

void QtMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
    QMessageBox* box = MakeBox(text, caption, icon);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ShowMessageAndWait(const std::string& text, const std::string& caption, MessageIcon icon) {
    QMessageBox* box = MakeBox(text, caption, icon);
    box->exec();
    delete box;
}

} // namespace tempix
