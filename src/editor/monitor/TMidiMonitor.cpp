/*
 * A top-level window that lists the MIDI log through a MidiLogModel, with buttons to pause, clear,
 * copy and save. A timer runs only while the window is shown and calls Sync. Sync brings the model
 * up to the log, keeps the view at the bottom if it was there, and rewrites the counts line. Each
 * action that reads rows syncs first, so copied or saved text matches the log at that moment.
 * SaveClicked asks for its path through askSavePath_.
 */
#include "editor/monitor/TMidiMonitor.h"

#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TopLevelError.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace zelton::editor {

namespace {

// Width and height in pixels when first shown.
constexpr QSize kStartSize{860, 360};

namespace labels {
const QString kPause = QStringLiteral("Pause");
const QString kClear = QStringLiteral("Clear");
const QString kCopy = QStringLiteral("Copy");
const QString kSave = QStringLiteral("Save as text...");
const QString kSaveTitle = QStringLiteral("Save MIDI Monitor as Text");
const QString kSaveFilter = QStringLiteral("Text files (*.txt);;All files (*)");
const QString kSaveError = QStringLiteral("The MIDI monitor could not be written to %1.");
} // namespace labels

// Widths of the columns but the last, in characters of the table's font: a time, "Out", a
// device name cut short (the whole one shows as a tip), eight bytes, "could not confirm".
constexpr std::array<int, MidiLogModel::kColumnCount - 1> kColumnLetters = {12, 4, 20, 25, 13};

} // namespace

TMidiMonitor::TMidiMonitor(MidiLog& log, const QFont& font, QWidget* parent)
    : QWidget(parent, Qt::Window), log_(log) {
    setObjectName(QStringLiteral("MidiMonitor"));
    setWindowTitle(kMonitorTitle);
    setFont(font);

    model_ = new MidiLogModel(log_, this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("MonitorTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Rows of one height: the table lays out ten thousand of them without measuring each.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Font height plus 4 pixels of room per row.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The width of "0" is the character unit: at 7 pixels, the Bytes column gets 25 × 7 = 175
    // pixels.
    const int letter = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The last column, Meaning, is left out and stretches to the remaining width.
    for (std::size_t column = 0; column < kColumnLetters.size(); ++column) {
        table_->setColumnWidth(static_cast<int>(column), kColumnLetters[column] * letter);
    }

    pause_ = new QPushButton(labels::kPause, this);
    pause_->setObjectName(QStringLiteral("MonitorPause"));
    // Checkable, so toggled carries the new paused state into SetPaused.
    pause_->setCheckable(true);
    auto* clear = new QPushButton(labels::kClear, this);
    clear->setObjectName(QStringLiteral("MonitorClear"));
    auto* copy = new QPushButton(labels::kCopy, this);
    copy->setObjectName(QStringLiteral("MonitorCopy"));
    auto* save = new QPushButton(labels::kSave, this);
    save->setObjectName(QStringLiteral("MonitorSave"));
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("MonitorCounts"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pause_);
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addSpacing(12);
    // The counts label takes the spare width of the row.
    buttons->addWidget(counts_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    resize(kStartSize);

    connect(pause_, &QPushButton::toggled, this,
            [this](bool paused) { RunGuarded([this, paused] { SetPaused(paused); }); });
    connect(clear, &QPushButton::clicked, this, Guarded([this] { Clear(); }));
    connect(copy, &QPushButton::clicked, this, Guarded([this] { CopyRows(); }));
    connect(save, &QPushButton::clicked, this, Guarded([this] { SaveClicked(); }));
    // Ctrl+C in the table copies its rows as text too.
    auto* copyKey = new QAction(this);
    copyKey->setShortcut(QKeySequence::Copy);
    // Ctrl+C works while the focus is anywhere in the monitor, the table included, and not
    // elsewhere in the application.
    copyKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(copyKey);
    connect(copyKey, &QAction::triggered, this, Guarded([this] { CopyRows(); }));

    sync_.setInterval(kMonitorSyncMs);
    connect(&sync_, &QTimer::timeout, this, [this] { Sync(); });
    askSavePath_ = [this] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileDialog::getSaveFileName(this, labels::kSaveTitle, folder, labels::kSaveFilter);
    };
    ShowCounts();
}

void TMidiMonitor::showEvent(QShowEvent* event) {
    // Synced before the timer starts, so the table is current when first drawn, then scrolled to
    // the newest row. Hidden, the window costs no syncs.
    Sync();
    table_->scrollToBottom();
    sync_.start();
    QWidget::showEvent(event);
}

void TMidiMonitor::hideEvent(QHideEvent* event) {
    sync_.stop();
    QWidget::hideEvent(event);
}

void TMidiMonitor::Sync() {
    QScrollBar* bar = table_->verticalScrollBar();
    // Read before the model grows, since inserted rows raise the maximum. The view follows new
    // rows only if it was already at the bottom, so a user reading older rows is not moved.
    const bool atBottom = bar->value() >= bar->maximum();
    model_->Sync();
    if (atBottom) {
        table_->scrollToBottom();
    }
    ShowCounts();
}

void TMidiMonitor::ShowCounts() {
    // Example: "10000 messages, 250 older ones dropped, paused, 12 passed while paused".
    QString text = QStringLiteral("%1 messages").arg(log_.Size());
    if (log_.Dropped() > 0) {
        text += QStringLiteral(", %1 older ones dropped").arg(log_.Dropped());
    }
    if (log_.Paused()) {
        text += QStringLiteral(", paused");
    }
    if (log_.Unlisted() > 0) {
        text += QStringLiteral(", %1 passed while paused").arg(log_.Unlisted());
    }
    counts_->setText(text);
}

void TMidiMonitor::SetPaused(bool paused) {
    log_.SetPaused(paused);
    // The button is set only when it differs. Its toggled signal then calls SetPaused once more
    // with the same value, which stops here.
    if (pause_->isChecked() != paused) {
        pause_->setChecked(paused);
    }
    Sync();
}

void TMidiMonitor::Clear() {
    // The log's generation moves on, so the Sync that follows resets the table.
    log_.Clear();
    Sync();
}

QString TMidiMonitor::RowsText() const {
    std::vector<int> rows;
    // Selected rows come in selection order and are sorted below, so the text follows the table.
    // With nothing selected, every row is taken.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) {
        for (int row = 0; row < model_->rowCount(); ++row) {
            rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    QString text;
    for (const int row : rows) {
        text += model_->RowText(row);
        text += QLatin1Char('\n');
    }
    return text;
}

void TMidiMonitor::CopyRows() {
    Sync();
    QApplication::clipboard()->setText(RowsText());
}

bool TMidiMonitor::SaveAsText(const QString& path) const {
    QFile file(path);
    // Truncate replaces an existing file. Text mode writes line ends in the platform's convention.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        return false;
    }
    QString text = MidiLogModel::HeaderText() + QLatin1Char('\n');
    for (int row = 0; row < model_->rowCount(); ++row) {
        text += model_->RowText(row);
        text += QLatin1Char('\n');
    }
    const QByteArray bytes = text.toUtf8();
    // Succeeds only if every byte was written and the flush went through.
    return file.write(bytes) == bytes.size() && file.flush();
}

void TMidiMonitor::SaveClicked() {
    Sync();
    const QString path = askSavePath_();
    // An empty path means the dialog was cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    if (!SaveAsText(path)) {
        Presenter().Show(
            {labels::kSaveError.arg(path), kMonitorTitle, MessageIcon::Error, MessageButtons::Ok});
    }
}

} // namespace zelton::editor
