#include <QCoreApplication>
#include <gtest/gtest.h>

// The ports hand notices to Qt's event loop of the thread that owns them, so the tests run on a
// thread with a QCoreApplication.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
