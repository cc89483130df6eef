// The project's pictures by the names the models give them: the program icon and the receiver's picture.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <string>

namespace tempix {

// "tempix" is the icon of window and tray, "orvik" the receiver maker's
// picture; both are SVG built into the program. An unknown name gives a
// null pixmap.
QPixmap PicturePixmap(const std::string& name, QSize size);
QIcon PictureIcon(const std::string& name);

} // namespace tempix
