// The reference: a minimal Qt Widgets program with one empty window of the editor's size.
#include "FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintProbe probe(QStringLiteral("Form1"));
    app.installEventFilter(&probe);
    QWidget window;
    window.setObjectName(QStringLiteral("Form1"));
    window.resize(477, 278);
    window.show();
    return QApplication::exec();
}
