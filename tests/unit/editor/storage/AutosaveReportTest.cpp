// A failed autosave is told once, and never in the middle of a drag.

#include "editor/storage/AutosaveReport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace zelton::editor {
namespace {

TEST(AutosaveReport, AFailureIsToldOnceWhenNothingIsHeldAndAgainOnlyAfterASuccess) {
    bool dragging = true;
    std::vector<std::error_code> told;
    AutosaveReport report([&] { return dragging; },
                          [&](std::error_code error) { told.push_back(error); });
    const auto denied = std::make_error_code(std::errc::permission_denied);
    const auto full = std::make_error_code(std::errc::no_space_on_device);

    report.Written(denied);
    QTest::qWait(3 * static_cast<int>(AutosaveReport::kLookAgain.count()));
    EXPECT_TRUE(told.empty()) << "told in the middle of a drag";
    report.Written(full); // the next autosave of the drag fails too
    dragging = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, 2000));
    EXPECT_EQ(told, (std::vector<std::error_code>{full}));

    report.Written(denied);
    QTest::qWait(3 * static_cast<int>(AutosaveReport::kLookAgain.count()));
    EXPECT_EQ(told.size(), 1U) << "told twice";

    report.Written({});
    report.Written(denied);
    EXPECT_EQ(told, (std::vector<std::error_code>{full, denied}));
}

// A failure followed by a success before the drag ends was never worth a box.
TEST(AutosaveReport, AFailureMendedBeforeTheDragEndsIsNotTold) {
    bool dragging = true;
    int told = 0;
    AutosaveReport report([&] { return dragging; }, [&](std::error_code) { ++told; });
    report.Written(std::make_error_code(std::errc::io_error));
    report.Written({});
    dragging = false;
    QTest::qWait(3 * static_cast<int>(AutosaveReport::kLookAgain.count()));
    EXPECT_EQ(told, 0);
}

} // namespace
} // namespace zelton::editor
