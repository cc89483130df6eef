// The project's pictures by the names the models give them: the program icon and the receiver's picture.
#include "gui/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are built into a static library, whose resources must be
// registered by hand.
static void RegisterPictures() {
    Q_INIT_RESOURCE(tempix);
}

namespace tempix {

namespace {

QString ResourceOf(const std::string& name) {
    static const bool registered = (RegisterPictures(), true);
    (void)registered;
    if (name == "tempix" || name == "orvik") {
        return QString(":/icons/%1.svg").arg(QString::fromStdString(name));
    }
    return {};
}

} // namespace

QPixmap PicturePixmap(const std::string& name, QSize size) {
    const QString path = ResourceOf(name);
    if (path.isEmpty()) {
        return {};
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon PictureIcon(const std::string& name) {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128}) {
        const QPixmap pixmap = PicturePixmap(name, QSize(side, side));
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap);
        }
    }
    return icon;
}

} // namespace tempix
