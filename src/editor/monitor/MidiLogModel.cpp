/*
 * Shows MidiLog rows in a table where table row r is log row number shownFirst_ + r. Sync compares
 * that window with the log's range from FirstNumber up to NextNumber. It then either resets the
 * table, or removes the dropped rows from the front and inserts new ones at the end. The
 * generation and outcome revision copied at the last sync tell it whether the log was cleared or
 * outcomes changed. CellText builds cell texts on demand, and data and RowText both use it, so
 * copied text and the screen say the same.
 */
#include "editor/monitor/MidiLogModel.h"

#include "protocol/HexText.h"
#include "protocol/MessageMeaning.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>

namespace zelton::editor {

namespace {

// More rows than this come or gone since the last sync: the table starts again.
constexpr std::uint64_t kResetRows = 1000;

// In the order of the Column enum: headerData and HeaderText index it by column.
const std::array<QString, MidiLogModel::kColumnCount> kColumnNames = {
    QStringLiteral("Time"),  QStringLiteral("Dir"),     QStringLiteral("Device"),
    QStringLiteral("Bytes"), QStringLiteral("Outcome"), QStringLiteral("Meaning")};

// Log texts are read as UTF-8 with their explicit length.
QString FromStd(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString BytesText(const LogRow& row) {
    QString text = FromStd(protocol::ToHexText(row.KeptBytes()));
    if (row.length > LogRow::kKeptBytes) {
        // Example: a 40-byte message shows its 32 kept bytes in hex, then " ... (40 bytes)".
        text += QStringLiteral(" ... (%1 bytes)").arg(row.length);
    }
    return text;
}

QString MeaningText(const LogRow& row) {
    // The meaning of a long message cut in the log is that of its kept bytes: a System
    // Exclusive message of our converter is only eight bytes long.
    protocol::MessageContext context;
    context.direction = row.direction == Direction::Out ? protocol::MessageDirection::Out
                                                        : protocol::MessageDirection::In;
    context.channelChange = row.channelChange;
    std::string meaning = protocol::DescribeMessage(row.KeptBytes(), context);
    // A message longer than the kept bytes gets its size instead of a description of its first
    // bytes; a length of 40 reads "System Exclusive, 40 bytes".
    if (row.length > LogRow::kKeptBytes) {
        meaning = "System Exclusive, " + std::to_string(row.length) + " bytes";
    }
    return FromStd(meaning);
}

} // namespace

// The constructor takes the rows the log already has as shown, with no insert signals, since no
// view is attached yet.
MidiLogModel::MidiLogModel(const MidiLog& log, QObject* parent)
    : QAbstractTableModel(parent), log_(log) {
    shownFirst_ = log_.FirstNumber();
    shownCount_ = static_cast<int>(log_.Size());
    generation_ = log_.Generation();
    outcomeRevision_ = log_.OutcomeRevision();
}

int MidiLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCount_;
}

int MidiLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

const LogRow* MidiLogModel::RowAt(int row) const {
    // Between two syncs the log may have dropped rows the table still shows, or been cleared.
    const std::uint64_t number = shownFirst_ + static_cast<std::uint64_t>(row);
    // Example: shownFirst_ 51 and table row 9 give number 60. If the log's FirstNumber has since
    // risen to 70, the result is null and the cell stays empty until the next Sync.
    if (row < 0 || log_.Generation() != generation_ || number < log_.FirstNumber() ||
        number >= log_.NextNumber()) {
        return nullptr;
    }
    return &log_.Row(static_cast<std::size_t>(number - log_.FirstNumber()));
}

QString MidiLogModel::CellText(int row, int column) const {
    const LogRow* found = RowAt(row);
    if (found == nullptr) {
        return {};
    }
    const LogRow& entry = *found;
    switch (column) {
    case kTime:
        return QDateTime::fromMSecsSinceEpoch(entry.time).toString(QStringLiteral("HH:mm:ss.zzz"));
    case kDirection:
        return entry.direction == Direction::Out ? QStringLiteral("Out") : QStringLiteral("In");
    case kDevice: {
        const std::string& name = log_.DeviceName(entry.device);
        // An empty device name gets a placeholder rather than a blank cell.
        return name.empty() ? QStringLiteral("(no device)") : FromStd(name);
    }
    case kBytes:
        return BytesText(entry);
    case kMeaning:
        return MeaningText(entry);
    case kOutcome:
        switch (entry.outcome) {
        case Outcome::Sending:
            return QStringLiteral("sending");
        case Outcome::Sent:
            return QStringLiteral("sent");
        case Outcome::Unconfirmed:
            return QStringLiteral("could not confirm");
        case Outcome::Failed:
            // An index of 0 reads "failed" for texts past the table's limit.
            return QStringLiteral("failed: ") + FromStd(log_.FailureText(entry.failure));
        case Outcome::Received:
            return QStringLiteral("received");
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant MidiLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownCount_) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return CellText(index.row(), index.column());
    }
    // Failed and unconfirmed outcomes are drawn red; other cells keep the view's colours.
    if (role == Qt::ForegroundRole && index.column() == kOutcome) {
        const LogRow* row = RowAt(index.row());
        if (row != nullptr &&
            (row->outcome == Outcome::Failed || row->outcome == Outcome::Unconfirmed)) {
            return QColor(Qt::red);
        }
    }
    return {};
}

QVariant MidiLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumnCount) {
        return kColumnNames[static_cast<std::size_t>(section)];
    }
    return {};
}

void MidiLogModel::Sync() {
    const std::uint64_t first = log_.FirstNumber();
    const std::uint64_t next = log_.NextNumber();
    // NextNumber only grows, so next is never below shownEnd and the unsigned subtraction below
    // cannot wrap; the min does the same for the dropped count.
    const std::uint64_t shownEnd = shownFirst_ + static_cast<std::uint64_t>(shownCount_);
    // Cleared, every row shown gone, or a flood's worth of rows come and gone: the table starts
    // again, which is cheaper for the view than moving thousands of rows one way and the other.
    const bool flood =
        next - shownEnd > kResetRows || first - std::min(first, shownFirst_) > kResetRows;
    // Example: shown 51 up to 10051, log now 1200 up to 11200. That is 1149 new rows, over
    // kResetRows, so the table is reset. first above shownEnd means every shown row was dropped.
    if (log_.Generation() != generation_ || first > shownEnd || flood) {
        beginResetModel();
        generation_ = log_.Generation();
        shownFirst_ = first;
        shownCount_ = static_cast<int>(next - first);
        endResetModel();
        outcomeRevision_ = log_.OutcomeRevision();
        return;
    }
    // Example: shownFirst_ 51 and first 60 give gone 9, so table rows 0 to 8 are removed.
    if (first > shownFirst_) {
        const int gone = static_cast<int>(first - shownFirst_);
        beginRemoveRows({}, 0, gone - 1);
        shownFirst_ = first;
        shownCount_ -= gone;
        endRemoveRows();
    }
    if (next > shownEnd) {
        const int come = static_cast<int>(next - shownEnd);
        beginInsertRows({}, shownCount_, shownCount_ + come - 1);
        shownCount_ += come;
        endInsertRows();
    }
    // Any shown row may have settled, so the whole outcome column is repainted, and no other
    // column.
    if (log_.OutcomeRevision() != outcomeRevision_ && shownCount_ > 0) {
        outcomeRevision_ = log_.OutcomeRevision();
        emit dataChanged(index(0, kOutcome), index(shownCount_ - 1, kOutcome));
    }
}

// Rows the log no longer has give empty cells, separated by tabs all the same.
QString MidiLogModel::RowText(int row) const {
    QStringList cells;
    for (int column = 0; column < kColumnCount; ++column) {
        cells << CellText(row, column);
    }
    return cells.join(QLatin1Char('\t'));
}

QString MidiLogModel::HeaderText() {
    QStringList names;
    for (const QString& name : kColumnNames) {
        names << name;
    }
    return names.join(QLatin1Char('\t'));
}

} // namespace zelton::editor
