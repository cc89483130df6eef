// Qt menus from the models' menu records; their commands go to one handler by item name.
#include "gui/Menus.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <type_traits>

#include "gui/QtDialogs.h"

namespace tempix {

namespace {

// QMenu and QMenuBar take items the same way.
template <typename Container>
void FillItems(Container& container, const std::vector<TMenuItem>& items, const TMenuCommand& command) {
    for (const TMenuItem& item : items) {
        // A hidden item drops out together with its whole submenu, since this test comes before
        // the recursion.
        if (!item.Visible) {
            continue;
        }
        if (!item.Items.empty()) {
            QMenu* sub = container.addMenu(ToQString(item.Caption));
            sub->setObjectName(ToQString(item.Name));
            sub->setEnabled(item.Enabled);
            // The recursion runs with QMenu as the container, so a default item takes effect below
            // a menu bar too.
            FillItems(*sub, item.Items, command);
            continue;
        }
        QAction* action = container.addAction(ToQString(item.Caption));
        action->setObjectName(ToQString(item.Name));
        action->setEnabled(item.Enabled);
        if (!item.ShortCut.empty()) {
            action->setShortcut(QKeySequence(ToQString(item.ShortCut)));
        }
        // QMenuBar has no setDefaultAction; if constexpr discards this branch for it, where a
        // plain if would not compile.
        if constexpr (std::is_same_v<Container, QMenu>) {
            if (item.Default) {
                container.setDefaultAction(action);
            }
        }
        // The action fires long after this call, so the lambda holds its own copies of name and
        // command; the container as context ends the connection when it is destroyed.
        const std::string name = item.Name;
        QObject::connect(action, &QAction::triggered, &container, [command, name] { command(name); });
    }
}

} // namespace

void FillMenu(QMenu& menu, const std::vector<TMenuItem>& items, const TMenuCommand& command) {
    FillItems(menu, items, command);
}

void FillMenuBar(QMenuBar& bar, const TMenu& menu, const TMenuCommand& command) {
    bar.setObjectName(ToQString(menu.Name));
    FillItems(bar, menu.Items, command);
}

} // namespace tempix
