/*
 * Loads the editor's compiled-in pictures. SVG resources are drawn by QSvgRenderer into
 * transparent pixmaps. The About JPEG is read from its resource and decoded by DecodeJpeg. The
 * window icon gathers one rendering of the application SVG at each of several sizes.
 */
#include "editor/widgets/Pictures.h"

#include "editor/widgets/JpegImage.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace zelton::editor {

QPixmap RenderPicture(const QString& resource, QSize size, qreal pixelRatio) {
    QSvgRenderer renderer(resource);
    if (!renderer.isValid()) {
        return {};
    }
    // The pixmap holds size times pixelRatio pixels, 32 x 32 for 16 x 16 at 2.0. Its device pixel
    // ratio makes it paint at `size` in logical pixels.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // Cleared to transparent, so the areas the SVG does not draw stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The target rectangle is given in logical pixels; the painter scales it to the pixmap's
    // device pixels.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QImage AboutPicture() {
    QFile file(pictures::kAbout);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return DecodeJpeg(file.readAll());
}

QIcon ApplicationIcon() {
    QIcon icon;
    // Each size is drawn at a ratio of 1, so every pixmap in the icon has exactly side x side
    // pixels.
    for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
        icon.addPixmap(RenderPicture(pictures::kApplicationIcon, QSize(side, side)));
    }
    return icon;
}

} // namespace zelton::editor
