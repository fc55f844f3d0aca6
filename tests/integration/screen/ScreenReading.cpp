/*
 * Reads captured window pictures pixel by pixel for the screen tests. ReadGauge checks the gauge's
 * border, finds the column where the bar ends, copies the XOR-ed text pixels into a black-on-white
 * image and matches the bar's end to one of the send's percentage steps. FrameBreaks builds four
 * Side bands around a group box. BrokenLines finds each band's line colour by majority, set
 * against the grounds on either side, and reports where that line is interrupted. BevelFaults and
 * WhiteFields both start from RegionsOf, a flood fill of same-coloured regions, and then test each
 * region's shape and surroundings. Logical sizes become screen pixels through Scaled, which rounds
 * to the nearest pixel.
 */
#include "ScreenReading.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <deque>

namespace zelton::test {

namespace {

// The progress window's gauge: its size, its colours, and the colours of the percentage drawn
// over them by XOR with white.
constexpr QSize kGaugeSize{328, 21};
constexpr QRgb kFrameBlack = 0xFF000000;
constexpr QRgb kBar = 0xFF00FF00;
constexpr QRgb kGround = 0xFF408080;
constexpr QRgb kTextOnBar = 0xFFFF00FF;
constexpr QRgb kTextOnGround = 0xFFBF7F7F;
// Messages of one bulk send: the gauge's steps are 100 * sent / 17 in integer division, for sent
// from 0 to 17.
constexpr int kGaugeMessages = 17;

constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr int kToolbarRun = 200;   // the tool bar is silver up to the current preset's button
constexpr int kToggleSide = 13;    // a toggle panel, in logical pixels
constexpr int kTopBand = 21;       // a group box's top line lies within this of its top edge
constexpr int kSideBand = 5;       // its other lines within this of their edge
constexpr int kCornerMargin = 6;   // the rounded corners are left out of the lines
constexpr int kSideSpanStart = 24; // below the caption and the top line
constexpr int kCaptionRows = 12;   // the caption stands above the top line

// lround rounds halves away from zero, so at scale 1.5 one logical pixel gives 2 and 13 gives 20
// (19.5 rounds up).
int Scaled(double scale, int logical) {
    return static_cast<int>(std::lround(scale * logical));
}

// Used only in fault texts; the name is #rrggbb, without alpha.
QString Colour(QRgb rgb) {
    return QColor(rgb).name();
}

// The picture's pixel, or 0 (no colour of the screen) outside it.
QRgb Pixel(const QImage& picture, int x, int y) {
    // Forcing alpha opaque lets captures compare equal to the opaque constants whatever alpha they
    // carry; a pixel inside the picture can therefore never be 0.
    return picture.valid(x, y) ? (picture.pixel(x, y) | 0xFF000000) : 0;
}

struct Modal {
    QRgb colour = 0;
    int count = 0;
};

// Counts every position from `from` to `to` inclusive; a later colour must strictly pass the best
// count to replace it, so ties go to the colour that got there first. An empty range (from > to)
// gives colour 0 with count 0.
template <typename PixelAt> Modal ModalColour(int from, int to, PixelAt pixelAt) {
    QHash<QRgb, int> counts;
    Modal modal;
    for (int i = from; i <= to; ++i) {
        const int n = ++counts[pixelAt(i)];
        if (n > modal.count) {
            modal = {pixelAt(i), n};
        }
    }
    return modal;
}

// One side of a frame: the band of rows (or columns) `from`..`to` that holds its lines, the span
// along them between the rounded corners, and lines that show the ground outside the frame (for a
// top side the caption's rows) and one that shows the ground inside it.
struct Side {
    QString name;
    // True: the lines are rows indexed by y, and `along` runs over x; false: the lines are
    // columns.
    bool rows;
    int from, to;
    int spanFrom, spanTo;
    int outsideFrom, outsideTo;
    // One line just inside the frame; its modal colour is taken as the inside ground.
    int inside;
};

// The side's lines: every row (or column) of the band whose most common colour covers at least
// half of the span and is neither the ground outside nor the ground inside. Each such line must be
// that colour along the whole span; one text for each that is not.
QStringList BrokenLines(const QImage& picture, const Side& side) {
    // Turns (line, along) into (x, y) for either orientation, so the rest of the function is
    // written once.
    auto at = [&](int line, int along) {
        return side.rows ? Pixel(picture, along, line) : Pixel(picture, line, along);
    };
    auto modalOf = [&](int line) {
        return ModalColour(side.spanFrom, side.spanTo, [&](int along) { return at(line, along); });
    };
    // Each outside line votes for its own modal colour, and the colour with most votes is the
    // outside ground. Because `outside` starts at 0 with no votes, the first line's colour wins at
    // once; later colours must strictly outvote it.
    QHash<QRgb, int> outsideVotes;
    QRgb outside = 0;
    for (int line = side.outsideFrom; line <= side.outsideTo; ++line) {
        const QRgb colour = modalOf(line).colour;
        if (++outsideVotes[colour] > outsideVotes.value(outside)) {
            outside = colour;
        }
    }
    const QRgb inside = modalOf(side.inside).colour;
    QStringList broken;
    for (int line = side.from; line <= side.to; ++line) {
        const Modal modal = modalOf(line);
        // A line must fill at least half the span: for a 97-pixel span a count of 48 gives 96 < 97
        // and is skipped, while 49 counts. Lines in either ground colour are background, not frame
        // lines.
        if (2 * modal.count < side.spanTo - side.spanFrom + 1 || modal.colour == outside ||
            modal.colour == inside) {
            continue;
        }
        // first and last bound the pixels off the line's colour and crossed counts them, so the
        // text gives both how much is covered and how far it spreads.
        int first = -1;
        int last = -1;
        int crossed = 0;
        for (int along = side.spanFrom; along <= side.spanTo; ++along) {
            if (at(line, along) != modal.colour) {
                first = first < 0 ? along : first;
                last = along;
                ++crossed;
            }
        }
        if (crossed > 0) {
            broken << QStringLiteral(
                          "%1 line (%2 %3, colour %4) crossed at %5 pixels from %6 to %7")
                          .arg(side.name,
                               side.rows ? QStringLiteral("row") : QStringLiteral("column"))
                          .arg(line)
                          .arg(Colour(modal.colour))
                          .arg(crossed)
                          .arg(first)
                          .arg(last);
        }
    }
    return broken;
}

// The 4-connected regions of one colour, as lists of their pixels' bounding boxes and sizes.
struct Region {
    QRect bounds;
    int pixels = 0;
};

// Breadth-first fill from each unseen pixel of the colour, scanning row by row, so regions come
// out in the order of their first pixel met in that scan.
std::vector<Region> RegionsOf(const QImage& picture, QRgb colour) {
    std::vector<Region> regions;
    // One flag per pixel at y * width + x, shared by every fill, so no pixel joins two regions.
    std::vector<bool> seen(static_cast<std::size_t>(picture.width() * picture.height()), false);
    auto index = [&](int x, int y) { return static_cast<std::size_t>(y * picture.width() + x); };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (seen[index(x, y)] || Pixel(picture, x, y) != colour) {
                continue;
            }
            Region region{QRect(x, y, 1, 1), 0};
            std::deque<QPoint> open{QPoint(x, y)};
            // Pixels are marked when queued, not when taken, so none is queued twice.
            seen[index(x, y)] = true;
            while (!open.empty()) {
                const QPoint p = open.front();
                open.pop_front();
                ++region.pixels;
                // The union grows the bounding box one pixel at a time; the seed's own 1 x 1 rect
                // starts it.
                region.bounds |= QRect(p, QSize(1, 1));
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (picture.valid(q) && !seen[index(q.x(), q.y())] &&
                        Pixel(picture, q.x(), q.y()) == colour) {
                        seen[index(q.x(), q.y())] = true;
                        open.push_back(q);
                    }
                }
            }
            regions.push_back(region);
        }
    }
    return regions;
}

// How many rows (dy) or columns (dx) of `colour` lie next to `bounds` on one side, each covering
// the whole side.
int Thickness(const QImage& picture, const QRect& bounds, int dx, int dy, QRgb colour) {
    int thickness = 0;
    // Width plus height caps the loop, so a large area of the colour cannot make it run on.
    while (thickness < bounds.width() + bounds.height()) {
        const int line = thickness + 1;
        bool whole = true;
        if (dy != 0) {
            const int y = dy < 0 ? bounds.top() - line : bounds.bottom() + line;
            for (int x = bounds.left(); x <= bounds.right() && whole; ++x) {
                whole = Pixel(picture, x, y) == colour;
            }
        } else {
            const int x = dx < 0 ? bounds.left() - line : bounds.right() + line;
            for (int y = bounds.top(); y <= bounds.bottom() && whole; ++y) {
                whole = Pixel(picture, x, y) == colour;
            }
        }
        if (!whole) {
            break;
        }
        ++thickness;
    }
    return thickness;
}

} // namespace

GaugeReading ReadGauge(const QImage& picture) {
    GaugeReading reading;
    // Any other size, such as a picture taken before the window is mapped at its size, gives a
    // fault instead of a reading.
    if (picture.size() != kGaugeSize) {
        reading.fault = QStringLiteral("the window is %1 x %2, not the gauge's 328 x 21")
                            .arg(picture.width())
                            .arg(picture.height());
        return reading;
    }
    const int right = kGaugeSize.width() - 1;
    const int bottom = kGaugeSize.height() - 1;
    // Scans column by column and reports the first border pixel that is not black.
    for (int x = 0; x <= right; ++x) {
        for (int y = 0; y <= bottom; ++y) {
            const bool frame = x == 0 || y == 0 || x == right || y == bottom;
            if (frame && Pixel(picture, x, y) != kFrameBlack) {
                reading.fault = QStringLiteral("the frame at (%1, %2) is %3, not black")
                                    .arg(x)
                                    .arg(y)
                                    .arg(Colour(Pixel(picture, x, y)));
                return reading;
            }
        }
    }
    // Starts white; every text-coloured pixel inside the border turns black, leaving the digits
    // alone for OCR on whichever side of the bar's end they stand.
    reading.text = QImage(kGaugeSize, QImage::Format_RGB32);
    reading.text.fill(Qt::white);
    int barEnd = -1; // the first column of the ground
    // Each inner column must be bar on all 19 inner rows (bar or text-on-bar) or ground on all of
    // them. barEnd is the first ground column, and any bar column after it is a fault.
    for (int x = 1; x < right; ++x) {
        int bar = 0;
        for (int y = 1; y < bottom; ++y) {
            const QRgb p = Pixel(picture, x, y);
            if (p == kBar || p == kTextOnBar) {
                ++bar;
            } else if (p != kGround && p != kTextOnGround) {
                reading.fault = QStringLiteral("(%1, %2) is %3, neither bar nor ground")
                                    .arg(x)
                                    .arg(y)
                                    .arg(Colour(p));
                return reading;
            }
            if (p == kTextOnBar || p == kTextOnGround) {
                reading.text.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
        const bool barColumn = bar == bottom - 1;
        if (bar != 0 && !barColumn) {
            reading.fault = QStringLiteral("column %1 is part bar, part ground").arg(x);
            return reading;
        }
        if (barColumn && barEnd >= 0) {
            reading.fault = QStringLiteral("bar again at column %1 after the ground").arg(x);
            return reading;
        }
        if (!barColumn && barEnd < 0) {
            barEnd = x;
        }
    }
    if (barEnd < 0) {
        // No ground column: the bar fills up to the right border, column 327.
        barEnd = right;
    }
    // The bar at p % ends before column floor(p x 327 / 100); at 0 % there is none.
    for (int sent = 0; sent <= kGaugeMessages; ++sent) {
        const int percent = 100 * sent / kGaugeMessages;
        // Example: sent 9 gives 900 / 17 = 52 %, and 52 * 327 / 100 = 170, so bar columns 1 to 169
        // and ground from 170. At 0 % the max makes barEnd 1, with no bar; at 100 % it is 327.
        if (std::max(1, percent * (kGaugeSize.width() - 1) / 100) == barEnd) {
            reading.percent = percent;
            return reading;
        }
    }
    reading.fault =
        QStringLiteral("a bar ending before column %1 is no step of the send").arg(barEnd);
    return reading;
}

std::optional<QPoint> FindPageOrigin(const QImage& window, double scale) {
    const int run = Scaled(scale, kToolbarRun);
    // Takes the first run of `run` silver pixels, scanning rows top to bottom and each row left to
    // right. At scale 1.5 the run is 300 pixels and the frame step is 2.
    for (int y = 0; y < window.height(); ++y) {
        int length = 0;
        for (int x = 0; x < window.width(); ++x) {
            length = Pixel(window, x, y) == kSilver ? length + 1 : 0;
            if (length == run) {
                const int frame = Scaled(scale, 1);
                // x - run + 1 is the run's first column; the point then moves up and left by one
                // scaled frame pixel.
                return QPoint(x - run + 1 - frame, y - frame);
            }
        }
    }
    return std::nullopt;
}

QRect OnPicture(QPoint pageOrigin, QPoint offset, const QRect& layout, double scale) {
    // Offset and layout position are added before scaling, so each coordinate is rounded once. At
    // 1.5 a layout x of 5 lands at origin + 8 (7.5 rounds up).
    return {pageOrigin.x() + Scaled(scale, offset.x() + layout.x()),
            pageOrigin.y() + Scaled(scale, offset.y() + layout.y()), Scaled(scale, layout.width()),
            Scaled(scale, layout.height())};
}

QStringList FrameBreaks(const QImage& picture, const QRect& box, double scale) {
    const int left = box.left();
    const int top = box.top();
    // right and bottom are the box's last pixels, not one past them.
    const int right = box.left() + box.width() - 1;
    const int bottom = box.top() + box.height() - 1;
    // Floors of 1 and 2 keep the bands reaching past the box's edge even when a scaled pixel would
    // round to 0.
    const int one = std::max(1, Scaled(scale, 1));
    const int two = std::max(2, Scaled(scale, 2));
    const int corner = Scaled(scale, kCornerMargin);
    const int band = Scaled(scale, kSideBand);
    const int topBand = top + Scaled(scale, kTopBand);
    const int sideTop = top + Scaled(scale, kSideSpanStart);
    // Each band straddles its edge. The top side uses the caption rows as its outside reference.
    // The left and right spans start at kSideSpanStart, below the caption and the top line, and
    // every span stops kCornerMargin short of the rounded corners.
    const Side sides[] = {
        {QStringLiteral("top"), true, top - one, topBand, left + corner, right - corner, top + one,
         top + Scaled(scale, kCaptionRows), topBand},
        {QStringLiteral("bottom"), true, bottom - band, bottom + one, left + corner, right - corner,
         bottom + one, bottom + two, bottom - band},
        {QStringLiteral("left"), false, left - one, left + band, sideTop, bottom - corner,
         left - two, left - 1, left + band},
        {QStringLiteral("right"), false, right - band, right + one, sideTop, bottom - corner,
         right + 1, right + two, right - band},
    };
    QStringList broken;
    for (const Side& side : sides) {
        broken << BrokenLines(picture, side);
    }
    return broken;
}

QStringList BevelFaults(const QImage& picture, QRgb fill, int count, double scale) {
    QStringList faults;
    int panels = 0;
    const int side = Scaled(scale, kToggleSide);
    // The alpha is forced opaque so the fill compares equal to the values Pixel returns.
    for (const Region& region : RegionsOf(picture, fill | 0xFF000000)) {
        const QRect& b = region.bounds;
        const QString where =
            QStringLiteral("the %1 region at (%2, %3)").arg(Colour(fill)).arg(b.x()).arg(b.y());
        // A solid rectangle holds exactly its bounding area: a 9 x 9 box holding 80 pixels fails.
        if (region.pixels != b.width() * b.height()) {
            faults << where + QStringLiteral(" is no solid rectangle (%1 x %2 holding %3 pixels)")
                                  .arg(b.width())
                                  .arg(b.height())
                                  .arg(region.pixels);
            continue;
        }
        // Shadow and highlight are sampled at the middle column just above and just below the
        // fill. The left side is measured in the shadow colour and the right side in the highlight
        // colour.
        const QRgb shadow = Pixel(picture, b.center().x(), b.top() - 1);
        const QRgb highlight = Pixel(picture, b.center().x(), b.bottom() + 1);
        const int top = Thickness(picture, b, 0, -1, shadow);
        const int leftSide = Thickness(picture, b, -1, 0, shadow);
        const int bottom = Thickness(picture, b, 0, 1, highlight);
        const int rightSide = Thickness(picture, b, 1, 0, highlight);
        // Lowered means the darker colour is above: the shadow's qGray must be strictly below the
        // highlight's.
        if (shadow == highlight || qGray(shadow) >= qGray(highlight)) {
            faults << where + QStringLiteral(" has %1 above and %2 below: no lowered bevel")
                                  .arg(Colour(shadow), Colour(highlight));
        } else if (top == 0 || top != leftSide || top != bottom || top != rightSide) {
            faults << where + QStringLiteral(" has a bevel %1 above, %2 left, %3 below, %4 right")
                                  .arg(top)
                                  .arg(leftSide)
                                  .arg(bottom)
                                  .arg(rightSide);
        } else if (std::abs(b.width() + 2 * top - side) > 1 ||
                   std::abs(b.height() + 2 * top - side) > 1) {
            faults << where + QStringLiteral(" is %1 x %2 with its bevel, not %3 x %3")
                                  .arg(b.width() + 2 * top)
                                  .arg(b.height() + 2 * top)
                                  .arg(side);
        } else {
            ++panels;
        }
    }
    // The count is checked only when no region faulted, so one bad panel is not reported a second
    // time as a short count.
    if (faults.isEmpty() && panels != count) {
        faults
            << QStringLiteral("%1 panels of %2, not %3").arg(panels).arg(Colour(fill)).arg(count);
    }
    return faults;
}

std::vector<QRect> WhiteFields(const QImage& picture, QSize minimum) {
    std::vector<QRect> fields;
    for (const Region& region : RegionsOf(picture, kWhite)) {
        // A field is mostly white; a panel's white highlight only frames a large box.
        const int area = region.bounds.width() * region.bounds.height();
        if (region.bounds.width() >= minimum.width() &&
            region.bounds.height() >= minimum.height() && 2 * region.pixels >= area) {
            fields.push_back(region.bounds);
        }
    }
    // Sorted by top edge, then left; fields on one visual row come out left to right only when
    // their tops are exactly equal.
    std::sort(fields.begin(), fields.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return fields;
}

bool ShowsFromFirstLetter(const QString& read, const QString& expected, int letters) {
    qsizetype same = 0;
    // same ends as the length of the common prefix. Example: expected "Modulation Wheel (coarse)"
    // and read "Modulation Wheel (coarsf" give same 23 = read size - 1, so it passes as a cut last
    // letter; a read of "Modulation" gives 10 < 12 and fails.
    while (same < read.size() && same < expected.size() && read[same] == expected[same]) {
        ++same;
    }
    return same >= std::min<qsizetype>(letters, expected.size()) && same >= read.size() - 1;
}

} // namespace zelton::test
