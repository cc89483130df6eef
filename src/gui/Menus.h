// Qt menus from the models' menu records; their commands go to one handler by item name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tempix/view/Controls.h"

class QMenu;
class QMenuBar;

namespace tempix {

using TMenuCommand = std::function<void(const std::string& itemName)>;

// A pop-up or drop-down menu: items with items are submenus; the default
// item is shown as the menu's default action.
void FillMenu(QMenu& menu, const std::vector<TMenuItem>& items, const TMenuCommand& command);
// A menu bar: a top item with items is a menu, one without is a command of
// the bar itself (with its shortcut). A menu's own shortcut opens nothing;
// its '&' letter opens it with Alt.
void FillMenuBar(QMenuBar& bar, const TMenu& menu, const TMenuCommand& command);

} // namespace tempix
