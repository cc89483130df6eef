// tempix-pictures: the project's pictures as icon files for the Windows program, drawn from the same SVG.
//   tempix-pictures FOLDER   writes FOLDER/tempix.ico and FOLDER/orvik.ico
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/Pictures.h"

namespace {

void Put16(QByteArray& out, unsigned value) {
    out.append(static_cast<char>(value & 0xFFU));
    out.append(static_cast<char>((value >> 8) & 0xFFU));
}

void Put32(QByteArray& out, unsigned value) {
    Put16(out, value & 0xFFFFU);
    Put16(out, value >> 16);
}

// An icon file with one PNG image per size (the form Windows and Wine read
// since Vista): the header, one directory entry per image, the images.
bool WriteIcon(const std::string& name, const std::vector<int>& sides, const QString& path) {
    std::vector<QByteArray> images;
    for (int side : sides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QPixmap pixmap = tempix::PicturePixmap(name, QSize(side, side));
        if (pixmap.isNull() || !pixmap.toImage().save(&buffer, "PNG")) {
            return false;
        }
        images.push_back(png);
    }
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1); // an icon
    Put16(out, static_cast<unsigned>(images.size()));
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto side = static_cast<unsigned>(sides[i]);
        out.append(static_cast<char>(side >= 256 ? 0 : side));
        out.append(static_cast<char>(side >= 256 ? 0 : side));
        out.append('\0'); // no palette
        out.append('\0');
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<unsigned>(images[i].size()));
        Put32(out, offset);
        offset += static_cast<unsigned>(images[i].size());
    }
    for (const QByteArray& image : images) {
        out.append(image);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: tempix-pictures FOLDER\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The program's icon at the sizes of title bar, tray and desktop; the
    // receiver's picture at the sizes of the main and the Info window.
    const bool ok = WriteIcon("tempix", {16, 24, 32, 48}, folder + "/tempix.ico") &&
                    WriteIcon("orvik", {68, 72}, folder + "/orvik.ico");
    if (!ok) {
        std::fprintf(stderr, "tempix-pictures: could not write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
