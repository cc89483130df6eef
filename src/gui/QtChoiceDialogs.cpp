// The preferences dialog's file save and colour choice dialogs on Qt.
#include "gui/QtChoiceDialogs.h"

#include <QColorDialog>
#include <QFileDialog>

#include "gui/QtCanvas.h"
#include "gui/QtDialogs.h"

namespace tempix {

QStringList NameFilters(const std::string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& text = parts[i];
        const QString pattern = parts[i + 1];
        const QString bracketed = QLatin1Char('(') + pattern + QLatin1Char(')');
        filters.push_back(text.endsWith(bracketed) ? text : text + QLatin1Char(' ') + bracketed);
    }
    return filters;
}

bool QtSaveDialog::Execute(const TSaveDialogRec& setup, std::string& fileName) {
    QFileDialog dialog(parent_);
    dialog.setObjectName("SaveDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(setup.Filter));
    // "*.mfs" names the extension as a pattern; Qt wants "mfs".
    QString ext = ToQString(setup.DefaultExt);
    if (ext.startsWith(QLatin1String("*."))) {
        ext.remove(0, 2);
    }
    dialog.setDefaultSuffix(ext);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    fileName = dialog.selectedFiles().constFirst().toStdString();
    return true;
}

bool QtColorDialog::Execute(TColor& color) {
    QColorDialog dialog(ToQColor(color), parent_);
    dialog.setObjectName("ColorDialog1");
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    const QColor c = dialog.selectedColor();
    color = RGBColour(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                      static_cast<std::uint8_t>(c.blue()));
    return true;
}

} // namespace tempix
