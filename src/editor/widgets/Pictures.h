#pragma once
// The editor's own pictures, compiled in as Qt resources.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace zelton::editor {

namespace pictures {
inline const QString kFolder = QStringLiteral(":/zelton/folder.svg");
inline const QString kFloppy = QStringLiteral(":/zelton/floppy.svg");
inline const QString kMidiSocket = QStringLiteral(":/zelton/midi-socket.svg");
inline const QString kChip = QStringLiteral(":/zelton/chip.svg");
inline const QString kTelevision = QStringLiteral(":/zelton/television.svg");
inline const QString kCheckMark = QStringLiteral(":/zelton/check.svg");
inline const QString kLogo = QStringLiteral(":/zelton/logo.svg");
inline const QString kAbout = QStringLiteral(":/zelton/about.jpg");
inline const QString kApplicationIcon = QStringLiteral(":/zelton/zelton-editor.svg");
} // namespace pictures

inline constexpr QSize kToolbarPictureSize{16, 16};
inline constexpr QSize kTelevisionPictureSize{18, 18};
inline constexpr QSize kAboutPictureSize{469, 234};
inline constexpr QSize kLogoSize{336, 85};

// An SVG resource drawn at `size` (and at the screen's pixel ratio); null if it cannot be read.
[[nodiscard]] QPixmap RenderPicture(const QString& resource, QSize size, qreal pixelRatio = 1.0);

// The About picture, decoded with libjpeg.
[[nodiscard]] QImage AboutPicture();

// The program's icon for its windows (title bar, task bar), drawn at the usual icon sizes. Drawn
// here rather than loaded as an icon file, which would need Qt's SVG icon plugin at run time.
[[nodiscard]] QIcon ApplicationIcon();

} // namespace zelton::editor
