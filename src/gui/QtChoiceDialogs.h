// The preferences dialog's file save and colour choice dialogs on Qt.
#pragma once

#include <QStringList>

#include "tempix/core/Opt.h"

class QWidget;

namespace tempix {

// The name filters of a "text|pattern|text|pattern" filter as Qt takes
// them: each text, with its pattern in brackets unless the text ends so.
QStringList NameFilters(const std::string& filter);

// SaveDialog1: the given filter and default extension; Qt asks before an
// existing file is chosen.
class QtSaveDialog final : public TSaveDialog {
  public:
    explicit QtSaveDialog(QWidget* parent = nullptr) : parent_(parent) {}
    bool Execute(const TSaveDialogRec& setup, std::string& fileName) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QWidget* parent_;
};

// ColorDialog1.
class QtColorDialog final : public TColorDialog {
  public:
    explicit QtColorDialog(QWidget* parent = nullptr) : parent_(parent) {}
    bool Execute(TColor& color) override;
    void SetParent(QWidget* parent) { parent_ = parent; }

  private:
    QWidget* parent_;
};

} // namespace tempix
