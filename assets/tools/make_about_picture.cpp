// Draws the picture of the editor's About page and writes it as a JPEG with libjpeg:
//   make-about-picture OUTPUT.jpg
// The picture is committed as assets/about.jpg; run this again only to change it.

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <numbers>
#include <vector>

namespace {

// Picture size in pixels. kQuality is the libjpeg quality, on its 0 to 100 scale.
constexpr int kWidth = 469;
constexpr int kHeight = 234;
constexpr int kQuality = 90;

// Draws a 12-by-4 grid and four traces over the 449-by-78 strip at the top. Column 6, for example,
// lies at x = 10 + 449·6/12 = 234.5.
void DrawScopeTraces(QPainter& p) {
    const QRectF screen(10, 8, kWidth - 20, 78);
    p.setPen(QPen(QColor(20, 60, 80), 1));
    for (int x = 0; x <= 12; ++x) {
        const qreal gx = screen.left() + screen.width() * x / 12.0;
        p.drawLine(QPointF(gx, screen.top()), QPointF(gx, screen.bottom()));
    }
    for (int y = 0; y <= 4; ++y) {
        const qreal gy = screen.top() + screen.height() * y / 4.0;
        p.drawLine(QPointF(screen.left(), gy), QPointF(screen.right(), gy));
    }
    struct Trace {
        QColor colour;
        double (*shape)(double);
    };
    // Each shape maps t from 0 to 1 across the strip to a value within −1..1. The four are three
    // sine periods, four sawtooth ramps (t = 0.125 gives 2·0.5 − 1 = 0), five steps at ±0.8, and
    // two periods of a three-piece wave.
    const Trace traces[] = {
        {QColor(0, 255, 255), [](double t) { return std::sin(2 * std::numbers::pi * t * 3); }},
        {QColor(0, 255, 64), [](double t) { return 2 * (t * 4 - std::floor(t * 4)) - 1; }},
        {QColor(255, 220, 0), [](double t) { return std::fmod(t * 5, 1.0) < 0.5 ? 0.8 : -0.8; }},
        {QColor(255, 0, 255),
         [](double t) {
             const double u = std::fmod(t * 2, 1.0);
             return u < 0.1 ? u * 10 - 1 : (u < 0.6 ? 1 - (u - 0.1) * 1.2 : -1 + (1 - u) * 0.3);
         }},
    };
    // Each trace is centred at top + band·(i + 0.5), with band = 19.5. Values are scaled to
    // 0.4·band = 7.8 pixels and subtracted, so positive values go up.
    const qreal band = screen.height() / 4.0;
    for (int i = 0; i < 4; ++i) {
        QPainterPath path;
        // One point per pixel column, 450 in all, so t runs from 0 to exactly 1.
        for (int x = 0; x <= static_cast<int>(screen.width()); ++x) {
            const double t = x / screen.width();
            const QPointF point(screen.left() + x,
                                screen.top() + band * (i + 0.5) - traces[i].shape(t) * band * 0.4);
            if (x == 0) {
                path.moveTo(point);
            } else {
                path.lineTo(point);
            }
        }
        // The wide translucent pass comes first so the thin opaque line is drawn over it.
        QColor glow = traces[i].colour;
        glow.setAlpha(70);
        p.setPen(QPen(glow, 4));
        p.drawPath(path);
        p.setPen(QPen(traces[i].colour, 1.4));
        p.drawPath(path);
    }
}

// The nut has radius 9 and the hole radius 4. The LED sits 15 pixels above the centre, and the
// label box starts 10 below it. The pen and brush are left changed.
void DrawJack(QPainter& p, QPointF centre, const QString& label, const QColor& led) {
    QRadialGradient nut(centre, 9);
    nut.setColorAt(0, QColor(230, 230, 230));
    nut.setColorAt(1, QColor(110, 110, 110));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(nut);
    p.drawEllipse(centre, 9, 9);
    p.setBrush(QColor(10, 10, 10));
    p.drawEllipse(centre, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(led);
    p.drawEllipse(centre + QPointF(0, -15), 2.5, 2.5);
    p.setPen(QColor(200, 220, 230));
    p.drawText(QRectF(centre.x() - 24, centre.y() + 10, 48, 14), Qt::AlignCenter, label);
}

QImage Draw() {
    // The gradient fill covers every pixel, so the image needs no clearing first.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(4, 16, 36));
    sky.setColorAt(0.55, QColor(10, 34, 64));
    sky.setColorAt(1, QColor(30, 32, 40));
    p.fillRect(image.rect(), sky);
    DrawScopeTraces(p);

    // The converter's front panel along the bottom: four CV outputs, four gates.
    p.fillRect(QRectF(0, 186, kWidth, kHeight - 186), QColor(46, 48, 56));
    p.setPen(QPen(QColor(90, 94, 104), 1));
    // The half-pixel offset keeps the 1-pixel line on row 186 instead of blending it over two
    // rows.
    p.drawLine(QPointF(0, 186.5), QPointF(kWidth, 186.5));
    // DrawJack draws its labels with the painter's current font, so the font is set before the
    // loop.
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    // CV jacks sit at x = 40, 90, 140 and 190, gate jacks at 270 to 420, all on y = 208.
    for (int i = 0; i < 4; ++i) {
        DrawJack(p, QPointF(40 + i * 50, 208), QStringLiteral("CV%1").arg(i), QColor(0, 255, 255));
        DrawJack(p, QPointF(270 + i * 50, 208), QStringLiteral("GATE%1").arg(i),
                 QColor(255, 220, 0));
    }
    return image;
}

// Returns false only when the file cannot be opened or closed. libjpeg's standard error manager
// ends the process on a compression error.
bool WriteJpeg(const QImage& image, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    // Size, components and colour space must be set before jpeg_set_defaults, which chooses its
    // defaults from the colour space.
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    // TRUE writes complete tables into the file.
    jpeg_start_compress(&info, TRUE);
    // RGB888 holds three bytes per pixel in red, green, blue order, which matches JCS_RGB with
    // three components.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> row(static_cast<std::size_t>(rgb.width()) * 3);
    while (info.next_scanline < info.image_height) {
        const uchar* line = rgb.constScanLine(static_cast<int>(info.next_scanline));
        // Only width·3 bytes are copied, which skips any scan-line padding. The copy also gives
        // libjpeg the non-const row it takes.
        std::copy(line, line + row.size(), row.begin());
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // A failed final flush shows up here as a false result.
    return std::fclose(out) == 0;
}

} // namespace

// The exit status is 2 for wrong usage, 1 for a failed write and 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-about-picture OUTPUT.jpg\n");
        return 2;
    }
    QApplication app(argc, argv); // fonts for the jack labels
    return WriteJpeg(Draw(), argv[1]) ? 0 : 1;
}
