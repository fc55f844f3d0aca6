#pragma once
// The MIDI monitor: a window listing the MIDI log, newest at the bottom, with Pause, Clear, Copy
// (the selected rows, or every row when none is selected) and Save as text. While it is shown it
// takes the log's new rows a few times a second, and keeps the last one in sight unless the user
// scrolled away from it.

#include "editor/monitor/MidiLogModel.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace zelton::editor {

inline const QString kMonitorTitle = QStringLiteral("MIDI Monitor");
// How often the shown window takes the log's new rows.
inline constexpr int kMonitorSyncMs = 100;

class TMidiMonitor final : public QWidget {
    Q_OBJECT
public:
    TMidiMonitor(MidiLog& log, const QFont& font, QWidget* parent = nullptr);

    [[nodiscard]] MidiLogModel& Model() { return *model_; }
    [[nodiscard]] QTableView* Table() const { return table_; }

    // Takes the log's new rows and updates the counts now.
    void Sync();
    void SetPaused(bool paused);
    void Clear();
    // The selected rows, or every row when none is selected, as lines of text.
    [[nodiscard]] QString RowsText() const;
    void CopyRows();
    // Writes the column names and every row to `path` as text; false when it could not be written.
    [[nodiscard]] bool SaveAsText(const QString& path) const;
    // The Save button's question for a file name (a test answers it); empty: cancelled.
    void AskSavePath(std::function<QString()> ask) { askSavePath_ = std::move(ask); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void SaveClicked();
    void ShowCounts();

    MidiLog& log_;
    MidiLogModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* pause_ = nullptr;
    QLabel* counts_ = nullptr;
    QTimer sync_;
    std::function<QString()> askSavePath_;
};

} // namespace zelton::editor
