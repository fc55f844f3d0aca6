#include "controls/TCGauge.h"
#include "controls/TogglePanel.h"
#include "controls/Tsnpotlab.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zelton::controls;

// The windows find their controls by type; a plain widget must never pass for one of them.
TEST(ControlTypes, FindChildrenTellsTheControlsApart) {
    QWidget window;
    new QLabel(&window);
    new QFrame(&window);
    new Tsnpotlab(&window);
    new TTogglePanel(&window);
    new TTogglePanel(&window);
    new TCGauge(&window);

    EXPECT_EQ(window.findChildren<Tsnpotlab*>().size(), 1);
    EXPECT_EQ(window.findChildren<TTogglePanel*>().size(), 2);
    EXPECT_EQ(window.findChildren<TCGauge*>().size(), 1);

    QFrame frame;
    EXPECT_EQ(qobject_cast<TTogglePanel*>(&frame), nullptr);
    EXPECT_EQ(qobject_cast<Tsnpotlab*>(&window), nullptr);
}
