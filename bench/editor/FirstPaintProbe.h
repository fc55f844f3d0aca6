#pragma once
// Watches a program from inside: the moment its main window first paints, and its resident
// memory once the start-up has settled. Prints one line "paint_ns=<N> rss_kib=<N>" (the
// monotonic clock, comparable across processes) and ends the program.

#include <QObject>
#include <QString>

class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QString windowName) : windowName_(std::move(windowName)) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Report();

    QString windowName_;
    long long paintNs_ = -1;
};
