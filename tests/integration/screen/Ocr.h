#pragma once
// Reading text back from a picture with tesseract, as a person reads the screen. The picture is
// upscaled first: tesseract reads letters about 30 pixels high best, and the editor's are 11.
// Tesseract misreads now and then at one magnification what it reads right at another, so the
// readings of several magnifications are given; a wrong text never reads as the right one at any.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace zelton::test {

// The magnifications the pictures are read at.
inline constexpr std::array<int, 3> kMagnifications = {3, 4, 6};

enum class TextLayout {
    Line,   // one line of text
    Sparse, // words anywhere in the picture
};

// The texts tesseract reads at each magnification, normalised (empty where nothing could be
// read). `letters`, when given, are the only characters tesseract may answer with.
[[nodiscard]] QStringList ReadTexts(const QImage& picture, TextLayout layout = TextLayout::Line,
                                    const QString& letters = {});

// A word tesseract found, with its place in the picture.
struct Word {
    QString text;
    QRect box;
};
[[nodiscard]] std::vector<Word> ReadWords(const QImage& picture, int magnification);
// The words read at any magnification.
[[nodiscard]] std::vector<Word> ReadAllWords(const QImage& picture);
// The place of the first word that reads `text` exactly, at any magnification.
[[nodiscard]] std::optional<QRect> FindWord(const QImage& picture, const QString& text);

// Blanks collapsed to one and trimmed at both ends: how far two readings may differ and still be
// the same text. Letters, digits and signs must match exactly.
[[nodiscard]] QString NormalisedText(const QString& text);

} // namespace zelton::test
