// What the controls cost on the paths the user waits for: one handled drag move of the value label
// (new state, caption, synchronous repaint, OnChange) and one paint of the progress window's gauge.
// Runs on the offscreen platform unless another one is asked for.

#include "controls/TCGauge.h"
#include "controls/Tsnpotlab.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace zelton::controls;

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint position) {
    QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void TsnpotlabDragMove(benchmark::State& state) {
    QWidget window;
    window.resize(100, 100);
    auto* label = new Tsnpotlab(&window);
    label->setGeometry(10, 10, 25, 13);
    label->SetAlignment(Qt::AlignHCenter);
    label->SetMin(0);
    label->SetMax(255);
    label->SetCursorRange(96);
    label->SetState(24);
    label->OnChange = [](Tsnpotlab*) {};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window never exposed");
        return;
    }

    SendMouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 100});
    // Alternate between two positions so every move changes the value and the caption.
    int y = 60;
    for (auto _ : state) {
        SendMouse(label, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {5, y});
        y = y == 60 ? 90 : 60;
    }
    SendMouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {5, y});
    benchmark::DoNotOptimize(label->State());
}
BENCHMARK(TsnpotlabDragMove)->Unit(benchmark::kMicrosecond);

// The progress window's gauge at 9 of 17, painted synchronously as the bulk send does.
void TCGaugePaint(benchmark::State& state) {
    QWidget window;
    window.resize(328, 21);
    auto* gauge = new TCGauge(&window);
    gauge->setGeometry(0, 0, 328, 21);
    gauge->SetColor(QColor(0, 255, 64));
    gauge->SetForeColor(QColor(0, 255, 0));
    gauge->SetBackColor(QColor(64, 128, 128));
    gauge->SetMaxValue(17);
    gauge->SetProgress(9);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("window never exposed");
        return;
    }
    for (auto _ : state) {
        gauge->repaint();
    }
}
BENCHMARK(TCGaugePaint)->Unit(benchmark::kMicrosecond);

// The composition alone, without the copy to the screen.
void TCGaugeCompose(benchmark::State& state) {
    TCGauge gauge;
    gauge.resize(328, 21);
    gauge.SetForeColor(QColor(0, 255, 0));
    gauge.SetBackColor(QColor(64, 128, 128));
    gauge.SetMaxValue(17);
    gauge.SetProgress(9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gauge.Compose());
    }
}
BENCHMARK(TCGaugeCompose)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
