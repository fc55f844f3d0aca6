#pragma once
// Counts the paint events a widget receives, and lets a test look at the widget as each paint
// begins, so tests can check that a paint happened synchronously and what it showed.

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>

class PaintProbe : public QObject {
public:
    explicit PaintProbe(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintProbe() override { widget_->removeEventFilter(this); }
    PaintProbe(const PaintProbe&) = delete;
    PaintProbe& operator=(const PaintProbe&) = delete;

    [[nodiscard]] int Count() const { return count_; }
    void Reset() { count_ = 0; }

    std::function<void()> OnPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            ++count_;
            if (OnPaint) {
                OnPaint();
            }
        }
        return false;
    }

private:
    QWidget* widget_;
    int count_ = 0;
};
