#pragma once

#include <QByteArray>
#include <QImage>

namespace zelton::editor {

// Decodes a JPEG with libjpeg itself (not through Qt's image plugins). A damaged or truncated
// picture gives a null image, never a crash.
[[nodiscard]] QImage DecodeJpeg(const QByteArray& data);

} // namespace zelton::editor
