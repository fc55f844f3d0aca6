#pragma once
// The MIDI log as the monitor's table shows it. The table follows the log when Sync is called
// (by the monitor, a few times a second while it is shown): rows that came are inserted at the
// end, rows the log dropped are removed from the start, outcomes settled since are repainted. A
// row's texts are made only when the table asks for them, that is for the rows on the screen.

#include "editor/monitor/MidiLog.h"

#include <QAbstractTableModel>
#include <QString>

namespace zelton::editor {

class MidiLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The meaning last: it is the longest, and takes what width the window has left.
    enum Column : int { kTime, kDirection, kDevice, kBytes, kOutcome, kMeaning, kColumnCount };

    explicit MidiLogModel(const MidiLog& log, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;

    void Sync();

    // A row as a line of text, its cells separated by tabs; the column names the same way.
    [[nodiscard]] QString RowText(int row) const;
    [[nodiscard]] static QString HeaderText();
    // The text of one cell.
    [[nodiscard]] QString CellText(int row, int column) const;

private:
    // The log's row shown in table row `row`; null when the log no longer has it.
    [[nodiscard]] const LogRow* RowAt(int row) const;

    const MidiLog& log_;
    std::uint64_t shownFirst_ = 1; // the number of the log row shown first
    int shownCount_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t outcomeRevision_ = 0;
};

} // namespace zelton::editor
