#pragma once
// An X server of a test's own (Xvfb): it picks a free display itself and reports its number.

#include <QProcess>
#include <QString>

namespace zelton::test {

class Xvfb {
public:
    // `screen` is the screen's size and depth, as Xvfb takes it ("1024x768x24").
    explicit Xvfb(const QString& screen = QStringLiteral("1024x768x24"));
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    [[nodiscard]] const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

} // namespace zelton::test
