// The MIDI monitor's log and its table: every message in order with its outcome, a ring of
// 10,000 rows whose oldest go first and are counted, pause and clear, and a table that follows.

#include "editor/monitor/MidiLog.h"

#include "editor/monitor/MidiLogModel.h"
#include "editor/monitor/TMidiMonitor.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace zelton::editor {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kDivider = {0xF0, 0x70, 0x7D, 0x00, 0x2E, 0x01, 0x08, 0xF7};
const Bytes kNoteOn = {0x90, 0x3C, 0x64};

// 12:34:56.789 on a fixed day, in local time, as the table shows it.
std::int64_t FixedTime() {
    return QDateTime(QDate(2026, 12, 14), QTime(12, 34, 56, 789)).toMSecsSinceEpoch();
}

TEST(MidiLogTest, RowsInOrderWithTheirOutcomes) {
    MidiLog log(&FixedTime);
    const std::uint64_t sent = log.Handed(kDivider, "Zelton MIDI");
    const std::uint64_t failed = log.Handed(kDivider, "Zelton MIDI");
    const std::uint64_t unconfirmed = log.Handed(kDivider, "Zelton MIDI");
    const std::uint64_t waiting = log.Handed(kDivider, "");
    log.Received(kNoteOn, "Keyboard");
    log.Settled(sent, midi::MMSYSERR_NOERROR, {});
    log.Settled(failed, midi::MIDIERR_NODEVICE, "the device went away");
    log.Settled(unconfirmed, midi::MIDIERR_UNCONFIRMED, "could not confirm");
    EXPECT_EQ(waiting, 4u);
    ASSERT_EQ(log.Size(), 5u);

    MidiLogModel model(log);
    ASSERT_EQ(model.rowCount(), 5);
    const QString divider =
        QStringLiteral("Clock divider = divide MIDI clock by 24, \"  4 Bpm \", channel 1");
    const QString out = QStringLiteral("12:34:56.789\tOut\tZelton MIDI\tF0 70 7D 00 2E 01 08 F7\t");
    const std::vector<QString> expected = {
        out + "sent\t" + divider,
        out + "failed: the device went away\t" + divider,
        out + "could not confirm\t" + divider,
        "12:34:56.789\tOut\t(no device)\tF0 70 7D 00 2E 01 08 F7\tsending\t" + divider,
        "12:34:56.789\tIn\tKeyboard\t90 3C 64\treceived\tNote on C 3, velocity 100, channel 1",
    };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(model.RowText(row), expected[static_cast<std::size_t>(row)]) << "row " << row;
    }
    EXPECT_EQ(MidiLogModel::HeaderText(), "Time\tDir\tDevice\tBytes\tOutcome\tMeaning");
}

TEST(MidiLogTest, TheChannelCommandIsToldFromTheLowestNote) {
    MidiLog log(&FixedTime);
    const Bytes command = {0xF0, 0x70, 0x7D, 0x00, 0x24, 0x00, 0x09, 0xF7};
    {
        const ChannelChangeSends sends(log);
        log.Handed(command, "Zelton MIDI");
    }
    log.Handed(command, "Zelton MIDI");
    log.Received(command, "Zelton MIDI");
    MidiLogModel model(log);
    EXPECT_EQ(model.CellText(0, MidiLogModel::kMeaning), "change of channel to 10, channel 1");
    EXPECT_EQ(model.CellText(1, MidiLogModel::kMeaning), "Lowest note = A -2, channel 1");
    EXPECT_EQ(model.CellText(2, MidiLogModel::kMeaning), "Lowest note = A -2, channel 1");
}

TEST(MidiLogTest, ALongMessageKeepsItsFirstBytesAndItsLength) {
    MidiLog log(&FixedTime);
    Bytes dump(300, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    log.Received(dump, "Synth");
    MidiLogModel model(log);
    EXPECT_TRUE(model.CellText(0, MidiLogModel::kBytes).endsWith(" ... (300 bytes)"));
    EXPECT_TRUE(model.CellText(0, MidiLogModel::kBytes).startsWith("F0 11 11"));
    EXPECT_EQ(model.CellText(0, MidiLogModel::kMeaning), "System Exclusive, 300 bytes");
}

// A flood: the ring keeps the newest 10,000 rows, counts the rest, and a late outcome of a
// dropped row changes nothing.
TEST(MidiLogTest, TheOldestRowsGoFirstAndAreCounted) {
    MidiLog log(&FixedTime);
    const std::uint64_t first = log.Handed(kDivider, "Zelton MIDI");
    const std::size_t flood = MidiLog::kCapacity + 2500;
    for (std::size_t i = 0; i < flood; ++i) {
        const Bytes note = {0x90, static_cast<std::uint8_t>(i % 128), 0x40};
        log.Received(note, "Keyboard");
    }
    EXPECT_EQ(log.Size(), MidiLog::kCapacity);
    EXPECT_EQ(log.Dropped(), flood + 1 - MidiLog::kCapacity);
    EXPECT_EQ(log.Row(0).number, flood + 2 - MidiLog::kCapacity);
    EXPECT_EQ(log.Row(MidiLog::kCapacity - 1).number, flood + 1);
    EXPECT_EQ(log.Row(MidiLog::kCapacity - 1).bytes[1], (flood - 1) % 128);
    log.Settled(first, midi::MMSYSERR_NOERROR, {});
    for (std::size_t i = 0; i < log.Size(); ++i) {
        ASSERT_EQ(log.Row(i).outcome, Outcome::Received);
    }
}

TEST(MidiLogTest, PauseCountsWhatPassesAndClearForgetsAll) {
    MidiLog log(&FixedTime);
    log.Received(kNoteOn, "Keyboard");
    log.SetPaused(true);
    EXPECT_EQ(log.Handed(kDivider, "Zelton MIDI"), 0u); // no row, so no outcome to settle
    log.Received(kNoteOn, "Keyboard");
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Unlisted(), 2u);
    log.SetPaused(false);
    const std::uint64_t sent = log.Handed(kDivider, "Zelton MIDI");
    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_EQ(log.Unlisted(), 0u);
    EXPECT_EQ(log.Dropped(), 0u);
    log.Settled(sent, midi::MMSYSERR_NOERROR, {}); // of a row cleared: nothing
    log.Received(kNoteOn, "Keyboard");
    EXPECT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Row(0).outcome, Outcome::Received);
}

// The table follows the log by inserting and removing rows (Qt's own model checker watches
// every change), and shows nothing wrong for rows the log dropped between two syncs.
TEST(MidiLogTest, TheTableFollowsTheLog) {
    MidiLog log(&FixedTime);
    MidiLogModel model(log);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const std::uint64_t sent = log.Handed(kDivider, "Zelton MIDI");
    log.Received(kNoteOn, "Keyboard");
    EXPECT_EQ(model.rowCount(), 0); // until the sync
    model.Sync();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(inserted.count(), 1);
    log.Settled(sent, midi::MMSYSERR_NOERROR, {});
    model.Sync();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.CellText(0, MidiLogModel::kOutcome), "sent");

    // Up to the ring's size, a few hundred rows at a time as a busy input brings them.
    const Bytes noteOff = {0x80, 0x3C, 0x40};
    while (log.Size() < MidiLog::kCapacity) {
        for (int i = 0; i < 500 && log.Size() < MidiLog::kCapacity; ++i) {
            log.Received(noteOff, "Keyboard");
        }
        model.Sync();
    }
    EXPECT_EQ(model.rowCount(), static_cast<int>(MidiLog::kCapacity));
    EXPECT_EQ(removed.count(), 0);
    // The ring is full: the oldest rows go as new ones come.
    for (int i = 0; i < 500; ++i) {
        log.Received(kNoteOn, "Keyboard");
    }
    EXPECT_EQ(model.CellText(0, MidiLogModel::kBytes), "") << "a row the log no longer has";
    model.Sync();
    EXPECT_EQ(model.rowCount(), static_cast<int>(MidiLog::kCapacity));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.CellText(0, MidiLogModel::kBytes), "80 3C 40");
    EXPECT_EQ(model.CellText(model.rowCount() - 1, MidiLogModel::kBytes), "90 3C 64");

    // A flood between two syncs: the table starts again rather than move thousands of rows.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (std::size_t i = 0; i < MidiLog::kCapacity; ++i) {
        log.Received(kNoteOn, "Keyboard");
    }
    model.Sync();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), static_cast<int>(MidiLog::kCapacity));
    EXPECT_EQ(model.CellText(0, MidiLogModel::kBytes), "90 3C 64");

    log.Clear();
    EXPECT_EQ(model.CellText(0, MidiLogModel::kBytes), "");
    model.Sync();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(MidiLogTest, TheWindowCopiesAndSavesRows) {
    MidiLog log(&FixedTime);
    TMidiMonitor monitor(log, QApplication::font());
    log.Received(kNoteOn, "Keyboard");
    log.Handed(kDivider, "Zelton MIDI");
    monitor.Sync();
    monitor.CopyRows(); // nothing selected: every row
    EXPECT_EQ(QApplication::clipboard()->text(),
              monitor.Model().RowText(0) + "\n" + monitor.Model().RowText(1) + "\n");
    monitor.Table()->selectRow(1);
    monitor.CopyRows();
    EXPECT_EQ(QApplication::clipboard()->text(), monitor.Model().RowText(1) + "\n");

    QTemporaryDir folder;
    const QString path = folder.filePath("monitor.txt");
    ASSERT_TRUE(monitor.SaveAsText(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), MidiLogModel::HeaderText() + "\n" +
                                                      monitor.Model().RowText(0) + "\n" +
                                                      monitor.Model().RowText(1) + "\n");
    EXPECT_FALSE(monitor.SaveAsText(folder.path())); // a directory cannot be written

    monitor.SetPaused(true);
    log.Received(kNoteOn, "Keyboard");
    monitor.Sync();
    EXPECT_EQ(monitor.Model().rowCount(), 2);
    monitor.Clear();
    EXPECT_EQ(monitor.Model().rowCount(), 0);
}

} // namespace
} // namespace zelton::editor
