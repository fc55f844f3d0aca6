#include "editor/widgets/Pictures.h"

#include "editor/widgets/JpegImage.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

QByteArray AboutJpeg() {
    QFile file(pictures::kAbout);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Pictures, EveryToolbarPictureAndTheLogoDraw) {
    struct Case {
        QString resource;
        QSize size;
    };
    for (const Case& c :
         {Case{pictures::kFolder, kToolbarPictureSize},
          Case{pictures::kFloppy, kToolbarPictureSize},
          Case{pictures::kMidiSocket, kToolbarPictureSize},
          Case{pictures::kChip, kToolbarPictureSize},
          Case{pictures::kTelevision, kTelevisionPictureSize},
          Case{pictures::kCheckMark, kToolbarPictureSize}, Case{pictures::kLogo, kLogoSize}}) {
        const QImage image = RenderPicture(c.resource, c.size).toImage();
        ASSERT_FALSE(image.isNull()) << c.resource.toStdString();
        EXPECT_EQ(image.size(), c.size) << c.resource.toStdString();
        // Something is drawn: not every pixel is transparent.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                drawn = qAlpha(image.pixel(x, y)) != 0;
            }
        }
        EXPECT_TRUE(drawn) << c.resource.toStdString();
    }
    EXPECT_TRUE(RenderPicture(QStringLiteral(":/zelton/none.svg"), kToolbarPictureSize).isNull());
}

// The windows' icon is the program's own picture at every size a title bar or task bar asks for.
TEST(Pictures, ApplicationIconHoldsTheProgramsPictureAtTheUsualSizes) {
    const QIcon icon = ApplicationIcon();
    for (const int side : {16, 32, 48}) {
        const QSize size(side, side);
        ASSERT_TRUE(icon.availableSizes().contains(size)) << side;
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image, RenderPicture(pictures::kApplicationIcon, size).toImage()) << side;
        // The dark panel fills the middle; the corners stay transparent.
        EXPECT_EQ(qAlpha(image.pixel(side / 2, side / 2)), 255) << side;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << side;
    }
}

TEST(Pictures, AboutPictureFillsThePageAboveTheCreditLine) {
    EXPECT_EQ(AboutPicture().size(), kAboutPictureSize);
}

// libjpeg and Qt's own decoder must agree on every pixel within rounding: this catches swapped
// colour channels or a wrong row stride.
TEST(Pictures, LibjpegDecodingMatchesAnIndependentDecoder) {
    const QByteArray data = AboutJpeg();
    ASSERT_FALSE(data.isEmpty());
    const QImage ours = DecodeJpeg(data);
    const QImage reference = QImage::fromData(data, "JPEG").convertToFormat(QImage::Format_RGB32);
    if (reference.isNull()) {
        GTEST_SKIP() << "Qt's JPEG plugin is not installed";
    }
    ASSERT_EQ(ours.size(), reference.size());
    int worst = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, 4);
}

TEST(Pictures, DamagedJpegGivesNoPictureAndNoCrash) {
    const QByteArray data = AboutJpeg();
    ASSERT_GT(data.size(), 200);
    EXPECT_TRUE(DecodeJpeg(QByteArray()).isNull());
    EXPECT_TRUE(DecodeJpeg(QByteArray("not a picture at all")).isNull());
    EXPECT_TRUE(DecodeJpeg(data.left(2)).isNull()); // start-of-image marker only
    QByteArray scrambledHeader = data;
    for (int i = 2; i < 200; ++i) {
        scrambledHeader[i] = static_cast<char>(0xFF - static_cast<unsigned char>(data[i]));
    }
    EXPECT_TRUE(DecodeJpeg(scrambledHeader).isNull());
    // A truncated body is recoverable damage: whatever comes out has the picture's size.
    const QImage truncated = DecodeJpeg(data.left(data.size() / 2));
    if (!truncated.isNull()) {
        EXPECT_EQ(truncated.size(), kAboutPictureSize);
    }
}

} // namespace
} // namespace zelton::editor
