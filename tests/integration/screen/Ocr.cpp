/*
 * Reads text from pictures by running the tesseract program on a temporary PNG. Each picture is
 * turned grey, upscaled by one of kMagnifications and framed in a margin of its own background
 * colour before tesseract sees it. ReadTexts gathers one normalised text per magnification.
 * ReadWords parses tesseract's TSV table into words whose boxes are mapped back to the original
 * picture, and ReadAllWords and FindWord run it at every magnification in the order of
 * kMagnifications. A failure to write the file or to run tesseract gives an empty text, and so no
 * words.
 */
#include "Ocr.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace zelton::test {

namespace {

// Each tesseract run gets up to 30 s to finish, and as long again to end once it has been killed.
constexpr int kTimeoutMs = 30000;
// A white margin: tesseract misses letters that touch the picture's edge.
constexpr int kMargin = 10;

QImage Prepared(const QImage& picture, int magnification) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(picture.size() * magnification, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
    // The frame is the upscaled picture plus kMargin on every side: a 100 x 14 field at
    // magnification 3 becomes 300 x 42, then is framed to 320 x 62.
    QImage framed(grey.width() + 2 * kMargin, grey.height() + 2 * kMargin,
                  QImage::Format_Grayscale8);
    // The margin takes the picture's own background, its corner.
    framed.fill(grey.pixelColor(0, 0));
    // Grayscale8 holds one byte per pixel, so each row is copied as `width` bytes, kMargin rows
    // down and kMargin bytes in.
    for (int y = 0; y < grey.height(); ++y) {
        std::copy_n(grey.constScanLine(y), grey.width(), framed.scanLine(y + kMargin) + kMargin);
    }
    return framed;
}

// What tesseract prints for the picture, upscaled; empty when it could not run.
QString Tesseract(const QImage& picture, int magnification, QStringList options) {
    // The directory and its PNG are removed when `directory` goes out of scope, after tesseract
    // has ended.
    QTemporaryDir directory;
    if (!directory.isValid() || picture.isNull()) {
        return {};
    }
    const QString file = directory.filePath(QStringLiteral("text.png"));
    if (!Prepared(picture, magnification).save(file)) {
        return {};
    }
    // tesseract takes the image file first, then the output base (here stdout), and only then its
    // options, so the two are prepended in reverse order.
    options.prepend(QStringLiteral("stdout"));
    options.prepend(file);
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"), options);
    // A run that timed out, crashed or exited with an error counts as no reading; the kill and
    // wait end a process that is still running before QProcess is destroyed.
    if (!tesseract.waitForFinished(kTimeoutMs) || tesseract.exitStatus() != QProcess::NormalExit ||
        tesseract.exitCode() != 0) {
        tesseract.kill();
        tesseract.waitForFinished(kTimeoutMs);
        return {};
    }
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

} // namespace

QString NormalisedText(const QString& text) {
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

QStringList ReadTexts(const QImage& picture, TextLayout layout, const QString& letters) {
    // Page segmentation mode 7 treats the picture as one line of text; mode 11 treats it as sparse
    // text found anywhere.
    QStringList options = {QStringLiteral("--psm"),
                           layout == TextLayout::Line ? QStringLiteral("7") : QStringLiteral("11")};
    if (!letters.isEmpty()) {
        // The whitelist restricts the characters tesseract may answer with, as with the digits and
        // percent sign of the progress test.
        options << QStringLiteral("-c") << QStringLiteral("tessedit_char_whitelist=") + letters;
    }
    QStringList readings;
    // There is one reading per magnification, in the order of kMagnifications, so the list always
    // has three entries, empty ones included.
    for (int magnification : kMagnifications) {
        readings << NormalisedText(Tesseract(picture, magnification, options));
    }
    return readings;
}

std::vector<Word> ReadWords(const QImage& picture, int magnification) {
    // One line per item found; words are level 5, with their box in the upscaled picture.
    const QString table =
        Tesseract(picture, magnification,
                  {QStringLiteral("--psm"), QStringLiteral("11"), QStringLiteral("tsv")});
    std::vector<Word> words;
    for (const QString& line : table.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Only rows of level 5 are words, and a word row has at least twelve fields with the text
        // in the twelfth; the header row and rows of other levels are skipped.
        if (fields.size() < 12 || fields[0] != QStringLiteral("5")) {
            continue;
        }
        const QString text = NormalisedText(fields[11]);
        if (text.isEmpty()) {
            continue;
        }
        // Boxes in the table are in the framed, upscaled picture. The margin is taken off left and
        // top, and all four values are divided by the magnification: a left of 40 at magnification
        // 3 gives (40 - 10) / 3 = 10.
        auto back = [magnification](const QString& field) {
            return (field.toInt() - kMargin) / magnification;
        };
        words.push_back(
            {text, QRect(back(fields[6]), back(fields[7]), fields[8].toInt() / magnification,
                         fields[9].toInt() / magnification)});
    }
    return words;
}

std::vector<Word> ReadAllWords(const QImage& picture) {
    std::vector<Word> words;
    for (int magnification : kMagnifications) {
        for (Word& word : ReadWords(picture, magnification)) {
            words.push_back(std::move(word));
        }
    }
    return words;
}

// Returns at the first match, trying magnification 3 before 4 and 6, so the picture is read again
// only while the word has not been found.
std::optional<QRect> FindWord(const QImage& picture, const QString& text) {
    for (int magnification : kMagnifications) {
        for (const Word& word : ReadWords(picture, magnification)) {
            if (word.text == text) {
                return word.box;
            }
        }
    }
    return std::nullopt;
}

} // namespace zelton::test
