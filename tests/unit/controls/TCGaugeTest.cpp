/*
 * Checks TCGauge pixel by pixel and by paint count at the size of the progress window's gauge, 328
 * x 21 with a one-pixel black border. Each picture is also taken with ShowText off. ExpectBar
 * checks the bar alone in that picture, and GlyphMask isolates the text as the pixels that differ,
 * each of which must be the plain colour inverted. ExpectedGlyphs draws the same text on its own
 * for comparison. A PaintProbe counts repaints, so the tests can require one repaint per change
 * and none otherwise.
 */
#include "controls/TCGauge.h"

#include "PaintProbe.h"
#include "QtPrinters.h"

#include <QPainter>
#include <QTest>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

using namespace zelton::controls;

namespace {

// Black is the frame and the ground of the masks; white marks glyph pixels and is the default
// BackColor.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLime(0, 255, 0);          // the progress window's ForeColor
const QColor kBackground(64, 128, 128); // and its BackColor
const QColor kOutside(0, 255, 64);      // and its Color

// 255 minus each channel is the same as XOR with white: lime (0, 255, 0) becomes (255, 0, 255) and
// the background (64, 128, 128) becomes (191, 127, 127).
[[nodiscard]] QColor Inverted(const QColor& color) {
    return QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

[[nodiscard]] QImage Grab(QWidget* widget) {
    // Converting every grab to RGB32 lets whole images compare equal with == and keeps pixel
    // colours opaque.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The glyphs of a picture: the pixels where it differs from the same picture without text. Each
// of them must be exactly the XOR with white.
[[nodiscard]] QImage GlyphMask(const QImage& withText, const QImage& withoutText) {
    QImage mask(withText.size(), QImage::Format_RGB32);
    mask.fill(kBlack);
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            const QColor shown = withText.pixelColor(x, y);
            const QColor plain = withoutText.pixelColor(x, y);
            if (shown != plain) {
                // A changed pixel that is not the inverse fails at its coordinates but still marks
                // the mask, so the later mask comparison fails there too.
                EXPECT_EQ(shown, Inverted(plain)) << "at " << x << "," << y;
                mask.setPixelColor(x, y, kWhite);
            }
        }
    }
    return mask;
}

// The text "p%" centred on a 328 x 21 gauge with a single border, drawn independently.
[[nodiscard]] QImage ExpectedGlyphs(const QFont& font, int percent) {
    QImage mask(328, 21, QImage::Format_RGB32);
    mask.fill(kBlack);
    QPainter painter(&mask);
    QFont plain = font;
    // Antialiasing is off so each glyph pixel is fully on or off, as the exact-inversion check in
    // GlyphMask also requires of the gauge's text.
    plain.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(plain);
    painter.setPen(kWhite);
    // The clip keeps the glyphs inside the border: columns 1 to 326 and rows 1 to 19.
    painter.setClipRect(QRect(1, 1, 326, 19));
    const QString text = QString::number(percent) + "%";
    const QFontMetrics metrics = painter.fontMetrics();
    // With an advance of 27 the text starts at (327 - 27) / 2 = 150, and the baseline is the
    // ascent below a top margin of (20 - height) / 2.
    painter.drawText((327 - metrics.horizontalAdvance(text)) / 2,
                     (20 - metrics.height()) / 2 + metrics.ascent(), text);
    return mask;
}

class TCGaugeTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(400, 200);
        gauge_ = new TCGauge(&window_);
        // The progress window's gauge.
        gauge_->setGeometry(0, 0, 328, 21);
        gauge_->SetColor(kOutside);
        gauge_->SetForeColor(kLime);
        gauge_->SetBackColor(kBackground);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // Paints from showing the window are handled before the probe is attached, so its count
        // starts with the tests' own writes.
        QCoreApplication::processEvents();
        probe_ = std::make_unique<PaintProbe>(gauge_);
    }

    // The picture without text, from the geometry of the bar: black frame, lime up to the last
    // bar column, background beyond.
    void ExpectBar(const QImage& image, int lastBarColumn) {
        // Columns 0 and 327 and rows 0 and 20 are the border, and lastBarColumn is inclusive: 0
        // leaves the whole inside as background, since column 0 is border.
        for (int y = 0; y < 21; ++y) {
            for (int x = 0; x < 328; ++x) {
                QColor expected = kBlack;
                if (x >= 1 && x <= 326 && y >= 1 && y <= 19) {
                    expected = x <= lastBarColumn ? kLime : kBackground;
                }
                ASSERT_EQ(image.pixelColor(x, y), expected) << "at " << x << "," << y;
            }
        }
    }

    // Switching the text off and back on costs repaints, so tests that count paints take their
    // count before calling this.
    [[nodiscard]] QImage GrabWithoutText() {
        gauge_->SetShowText(false);
        QImage image = Grab(gauge_);
        gauge_->SetShowText(true);
        return image;
    }

    QWidget window_;
    TCGauge* gauge_ = nullptr;
    std::unique_ptr<PaintProbe> probe_;
};

TEST_F(TCGaugeTest, NewGaugeDefaults) {
    // A gauge built without a parent has these defaults; the fixture's colours do not reach it.
    TCGauge fresh;
    EXPECT_EQ(fresh.size(), QSize(100, 100));
    EXPECT_EQ(fresh.Kind(), gkHorizontalBar);
    EXPECT_TRUE(fresh.ShowText());
    EXPECT_EQ(fresh.BorderStyle(), bsSingle);
    EXPECT_EQ(fresh.ForeColor(), kBlack);
    EXPECT_EQ(fresh.BackColor(), kWhite);
    EXPECT_EQ(fresh.MinValue(), 0);
    EXPECT_EQ(fresh.MaxValue(), 100);
    EXPECT_EQ(fresh.Progress(), 0);
    EXPECT_EQ(fresh.GetPercentDone(), 0);
}

TEST_F(TCGaugeTest, NineOfSeventeenOnTheProgressWindowsGauge) {
    gauge_->SetMaxValue(17);
    gauge_->SetProgress(9);
    // 9 x 100 / 17 = 52.9, truncated to 52.
    ASSERT_EQ(gauge_->GetPercentDone(), 52);

    const QImage plain = GrabWithoutText();
    ExpectBar(plain, 169); // floor(52 x 327 / 100) = 170 is the bar's right edge

    const QImage shown = Grab(gauge_);
    const QImage glyphs = GlyphMask(shown, plain);
    EXPECT_EQ(glyphs, ExpectedGlyphs(gauge_->font(), 52));

    // The text shows inverted on both parts of the bar.
    int onBar = 0;
    int onBackground = 0;
    for (int y = 1; y <= 19; ++y) {
        for (int x = 1; x <= 326; ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            // Finding both inverted lime and inverted background shows that the centred text
            // crosses the end of the bar.
            onBar += pixel == QColor(255, 0, 255);
            onBackground += pixel == QColor(191, 127, 127);
        }
    }
    EXPECT_GT(onBar, 0);
    EXPECT_GT(onBackground, 0);
}

TEST_F(TCGaugeTest, BulkSendPercentagesAndBars) {
    // Each entry is sent x 100 / 17, truncated: 1 gives 5 and 16 gives 94.
    const int expected[17] = {5, 11, 17, 23, 29, 35, 41, 47, 52, 58, 64, 70, 76, 82, 88, 94, 100};
    gauge_->SetProgress(0);
    gauge_->SetMaxValue(17);
    for (int sent = 1; sent <= 17; ++sent) {
        const int paints = probe_->Count();
        gauge_->SetProgress(sent);
        const int percent = expected[sent - 1];
        ASSERT_EQ(gauge_->GetPercentDone(), percent) << sent << " of 17";
        EXPECT_EQ(probe_->Count(), paints + 1) << "painted before the write returned";

        const QImage plain = GrabWithoutText();
        // For 5 %, 5 x 327 / 100 = 16 is the bar's edge, so column 15 is the last lime one.
        ExpectBar(plain, percent * 327 / 100 - 1);
        EXPECT_EQ(GlyphMask(Grab(gauge_), plain), ExpectedGlyphs(gauge_->font(), percent))
            << sent << " of 17";
    }
}

TEST_F(TCGaugeTest, PercentDoneIsExactOverTheWholeIntRange) {
    struct Case {
        int min, max, progress, percent;
    };
    // The span INT_MIN..INT_MAX is 2^32 - 1, more than int holds: 0 lies 2^31 above the minimum,
    // and 2^31 x 100 / (2^32 - 1) gives 50. 999999 of a million truncates to 99 rather than
    // rounding up, and -9 in -17..-1 is 8 of 16, or 50.
    for (const Case& c : {Case{INT_MIN, INT_MAX, INT_MAX, 100}, Case{INT_MIN, INT_MAX, 0, 50},
                          Case{INT_MIN, INT_MAX, INT_MIN, 0}, Case{0, 1000000, 999999, 99},
                          Case{-17, -1, -9, 50}}) {
        TCGauge gauge;
        gauge.SetMinValue(INT_MIN); // widen first so any order of writes is legal
        gauge.SetMaxValue(INT_MAX);
        gauge.SetMinValue(c.min);
        gauge.SetMaxValue(c.max);
        gauge.SetProgress(c.progress);
        EXPECT_EQ(gauge.GetPercentDone(), c.percent)
            << c.min << ".." << c.max << " at " << c.progress;
    }
}

TEST_F(TCGaugeTest, RangeErrorsNameTheBoundsAndChangeNothing) {
    struct Case {
        const char* name;
        int min, max, progress;
        bool writesMin;
        int value;
        const char* message;
    };
    // The messages give the bounds as -2147483647 (INT_MIN + 1) to Max - 1 for a new minimum, and
    // Min + 1 to INT_MAX for a new maximum: Max 100 gives 99 and Min -10 gives -9.
    const Case cases[] = {
        {"MinAboveMax", 0, 100, 40, true, 200,
         "La valeur doit être comprise entre -2147483647 et 99"},
        {"MaxBelowMin", 0, 100, 40, false, -5,
         "La valeur doit être comprise entre 1 et 2147483647"},
        {"NegativeRange", -10, 17, 3, false, -20,
         "La valeur doit être comprise entre -9 et 2147483647"},
        {"MinAboveNegativeMax", -50, -10, -20, true, -9,
         "La valeur doit être comprise entre -2147483647 et -11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Raising the maximum first lets each case set its minimum whatever limits the previous
        // case left.
        gauge_->SetMaxValue(INT_MAX);
        gauge_->SetMinValue(c.min);
        gauge_->SetMaxValue(c.max);
        gauge_->SetProgress(c.progress);
        const QImage before = Grab(gauge_);
        probe_->Reset();
        try {
            if (c.writesMin) {
                gauge_->SetMinValue(c.value);
            } else {
                gauge_->SetMaxValue(c.value);
            }
            ADD_FAILURE() << "no error raised";
        } catch (const EGaugeRangeError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(gauge_->MinValue(), c.min);
        EXPECT_EQ(gauge_->MaxValue(), c.max);
        EXPECT_EQ(gauge_->Progress(), c.progress);
        // A refused write neither repaints nor changes the picture.
        EXPECT_EQ(probe_->Count(), 0);
        EXPECT_EQ(Grab(gauge_), before);
    }
}

TEST_F(TCGaugeTest, MaxValueZeroIsIgnored) {
    // Zero is dropped both where it would be a legal maximum above -10 and where it equals the
    // minimum 0: no error, no change, no repaint.
    for (int min : {-10, 0}) {
        gauge_->SetMinValue(min);
        gauge_->SetMaxValue(50);
        gauge_->SetProgress(30);
        probe_->Reset();
        gauge_->SetMaxValue(0);
        EXPECT_EQ(gauge_->MaxValue(), 50) << "MinValue " << min;
        EXPECT_EQ(gauge_->Progress(), 30);
        EXPECT_EQ(probe_->Count(), 0);
    }
}

TEST_F(TCGaugeTest, LimitsPullProgressAlong) {
    // Progress is clamped into the limits both when a limit moves past it (60 falls to 40, -5
    // rises to 10) and when a value outside them is written.
    gauge_->SetProgress(60);
    gauge_->SetMaxValue(40);
    EXPECT_EQ(gauge_->Progress(), 40);
    gauge_->SetMinValue(-20);
    gauge_->SetProgress(-5);
    gauge_->SetMinValue(10);
    EXPECT_EQ(gauge_->Progress(), 10);
    gauge_->SetProgress(1000);
    EXPECT_EQ(gauge_->Progress(), 40);
    gauge_->SetProgress(-1000);
    EXPECT_EQ(gauge_->Progress(), 10);
}

TEST_F(TCGaugeTest, EqualLimitsShowZeroAndAnEmptyBar) {
    gauge_->SetMinValue(5);
    gauge_->SetMaxValue(5);
    EXPECT_EQ(gauge_->Progress(), 5);
    // With no span the percentage is 0 rather than a division by zero, and lastBarColumn 0 means
    // no lime inside the border.
    EXPECT_EQ(gauge_->GetPercentDone(), 0);
    ExpectBar(GrabWithoutText(), 0);
}

TEST_F(TCGaugeTest, RepaintsOnlyWhenTheWholePercentageChanges) {
    gauge_->SetMaxValue(1000);
    probe_->Reset();
    // 5 of 1000 is 0.5 %, truncated to 0 like the value before, so there is no repaint.
    gauge_->SetProgress(5); // still 0 %
    EXPECT_EQ(gauge_->Progress(), 5) << "stored all the same";
    EXPECT_EQ(probe_->Count(), 0);
    gauge_->SetProgress(10); // 1 %
    EXPECT_EQ(probe_->Count(), 1);
    gauge_->AddProgress(1); // same percentage, but AddProgress always repaints
    EXPECT_EQ(gauge_->Progress(), 11);
    EXPECT_EQ(probe_->Count(), 2);
    // 11 + INT_MAX does not fit in an int; the result is clamped to the maximum of 1000.
    gauge_->AddProgress(INT_MAX); // limited, no overflow
    EXPECT_EQ(gauge_->Progress(), 1000);
}

TEST_F(TCGaugeTest, SettersRepaintOnlyOnAChange) {
    // Each setter first gets the value the fixture or the defaults already gave it, then a
    // different one: five changes, five repaints.
    gauge_->SeTCGaugeKind(gkHorizontalBar);
    gauge_->SetShowText(true);
    gauge_->SetBorderStyle(bsSingle);
    gauge_->SetForeColor(kLime);
    gauge_->SetBackColor(kBackground);
    EXPECT_EQ(probe_->Count(), 0);
    gauge_->SeTCGaugeKind(gkVerticalBar);
    gauge_->SetShowText(false);
    gauge_->SetBorderStyle(bsNone);
    gauge_->SetForeColor(kWhite);
    gauge_->SetBackColor(kBlack);
    EXPECT_EQ(probe_->Count(), 5);
}

TEST_F(TCGaugeTest, SweepOfAMillionRepaintsAtMostOnceAPercent) {
    gauge_->SetMaxValue(1000000);
    probe_->Reset();
    // The percentages 0 to 100 can change at most 101 times; the first write of 0 matches the
    // start and may not repaint, hence the lower bound of 100.
    for (int progress = 0; progress <= 1000000; ++progress) {
        gauge_->SetProgress(progress);
    }
    EXPECT_EQ(gauge_->GetPercentDone(), 100);
    EXPECT_LE(probe_->Count(), 101);
    EXPECT_GE(probe_->Count(), 100) << "every whole percentage was shown";
}

TEST_F(TCGaugeTest, WithoutABorderTheBarReachesTheEdges) {
    gauge_->SetBorderStyle(bsNone);
    gauge_->SetShowText(false);
    gauge_->SetMaxValue(17);
    gauge_->SetProgress(9);
    const QImage image = Grab(gauge_);
    // W = 329, so the bar ends before column floor(52 x 329 / 100) = 171.
    for (int y : {0, 20}) {
        // Rows 0 and 20 are lime as well, so with bsNone the bar covers what the border covered.
        EXPECT_EQ(image.pixelColor(0, y), kLime);
        EXPECT_EQ(image.pixelColor(170, y), kLime);
        EXPECT_EQ(image.pixelColor(171, y), kBackground);
        EXPECT_EQ(image.pixelColor(327, y), kBackground);
    }
}

TEST_F(TCGaugeTest, TextKindShowsOnlyTheBackgroundAndThePercentage) {
    // In the text kind at 50 % the inside is plain background with no bar, while the border stays
    // black.
    gauge_->SeTCGaugeKind(gkText);
    gauge_->SetProgress(50);
    const QImage plain = GrabWithoutText();
    for (int y = 1; y <= 19; ++y) {
        for (int x = 1; x <= 326; ++x) {
            ASSERT_EQ(plain.pixelColor(x, y), kBackground) << x << "," << y;
        }
    }
    EXPECT_EQ(plain.pixelColor(0, 0), kBlack);
    EXPECT_EQ(GlyphMask(Grab(gauge_), plain), ExpectedGlyphs(gauge_->font(), 50));
}

TEST_F(TCGaugeTest, VerticalBarGrowsFromTheBottom) {
    gauge_->SeTCGaugeKind(gkVerticalBar);
    gauge_->SetShowText(false);
    gauge_->SetProgress(50); // H = 20, F = 10: rows 10 to 19
    const QImage image = Grab(gauge_);
    // Three columns across the width show that the fill spans whole rows; row 20 is the border
    // below it.
    for (int x : {1, 160, 326}) {
        EXPECT_EQ(image.pixelColor(x, 9), kBackground);
        EXPECT_EQ(image.pixelColor(x, 10), kLime);
        EXPECT_EQ(image.pixelColor(x, 19), kLime);
        EXPECT_EQ(image.pixelColor(x, 20), kBlack);
    }
    gauge_->SetProgress(100); // F is held at H - 1 = 19: rows 1 to 19, the whole drawing
    const QImage full = Grab(gauge_);
    EXPECT_EQ(full.pixelColor(160, 0), kBlack);
    EXPECT_EQ(full.pixelColor(160, 1), kLime);
    EXPECT_EQ(full.pixelColor(326, 19), kLime);
}

TEST_F(TCGaugeTest, PieFillsClockwiseFromTwelve) {
    // A square 101 x 101 gauge centred on (50, 50); each test point sits 25 pixels into one
    // quadrant, away from the sector edges.
    gauge_->setGeometry(0, 0, 101, 101);
    gauge_->SeTCGaugeKind(gkPie);
    gauge_->SetShowText(false);
    struct Probe {
        int percent;
        QPoint point;
        QColor colour;
    };
    const QPoint upperRight(75, 25), lowerRight(75, 75), lowerLeft(25, 75), upperLeft(25, 25);
    // 25 % fills from 12 to 3 o'clock, the upper right quarter only, and each further quarter adds
    // the next one clockwise. (3, 3), outside the circle, keeps the gauge's Color, while (0, 0) is
    // the border.
    for (const Probe& p : {Probe{0, upperRight, kBackground}, Probe{25, upperRight, kLime},
                           Probe{25, lowerRight, kBackground}, Probe{25, upperLeft, kBackground},
                           Probe{50, lowerRight, kLime}, Probe{50, lowerLeft, kBackground},
                           Probe{75, lowerLeft, kLime}, Probe{75, upperLeft, kBackground},
                           Probe{100, upperLeft, kLime}, Probe{100, QPoint(3, 3), kOutside},
                           Probe{100, QPoint(0, 0), kBlack}}) {
        gauge_->SetProgress(p.percent);
        EXPECT_EQ(Grab(gauge_).pixelColor(p.point), p.colour)
            << p.percent << "% at " << p.point.x() << "," << p.point.y();
    }
}

TEST_F(TCGaugeTest, NeedlePointsFromLeftOverUpToRight) {
    // At 50 % the needle is vertical through column 50, and at 1 % it has turned 1.8 degrees above
    // the left horizontal, which is why it reaches row 47 at the left edge.
    gauge_->setGeometry(0, 0, 101, 51);
    gauge_->SeTCGaugeKind(gkNeedle);
    gauge_->SetShowText(false);
    gauge_->SetForeColor(QColor(255, 0, 0));
    // R.Bottom = 50, the needle turns about (50, 49).
    gauge_->SetProgress(50);
    QImage image = Grab(gauge_);
    EXPECT_EQ(image.pixelColor(50, 20), QColor(255, 0, 0)) << "straight up";
    EXPECT_EQ(image.pixelColor(30, 40), kBackground) << "inside the dial";
    EXPECT_EQ(image.pixelColor(3, 3), kOutside) << "outside the dial";
    gauge_->SetProgress(1);
    image = Grab(gauge_);
    EXPECT_EQ(image.pixelColor(50, 20), kBackground);
    // From (50, 49) to (0, 47).
    EXPECT_EQ(image.pixelColor(10, 47), QColor(255, 0, 0)) << "almost flat to the left";
    gauge_->SetProgress(0);
    EXPECT_EQ(Grab(gauge_).pixelColor(10, 47), kBackground) << "no needle at 0 %";
}

} // namespace
