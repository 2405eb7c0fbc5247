/*
 * Keeps a capped deque of log lines, with the local time text, the lower-cased message and the
 * severity computed once when each line is appended. The list model exposes them through custom
 * roles. The proxy reads the source's Entry directly by source row, so one lower-cased copy serves
 * both the severity guess and plain search on every filter pass.
 */
#include "features/containers/log_line_model.h"

#include <QDateTime>

namespace log_line_model {

QString timeText(const LogLine& line)
{
    // A line without a timestamp gets an empty time, which the delegate and rowText read as "no
    // time column".
    if (!line.timestamp)
        return {};
    return line.timestamp->toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace log_line_model

LogSeverity logSeverity(const QString& lowerMessage)
{
    // The error words are checked first, so a message that holds both "warn" and "error" counts as
    // Error; "warn" also matches "warning".
    for (const char* word : {"error", "fatal", "exception", "panic"})
        if (lowerMessage.contains(QLatin1String(word)))
            return LogSeverity::Error;
    if (lowerMessage.contains(QLatin1String("warn")))
        return LogSeverity::Warning;
    return LogSeverity::Normal;
}

std::optional<QColor> logSeverityColor(LogSeverity severity)
{
    switch (severity) {
    case LogSeverity::Error:
        return QColor::fromRgba(0xFFF0625A);
    case LogSeverity::Warning:
        return QColor::fromRgba(0xFFE0A93B);
    case LogSeverity::Normal:
        break;
    }
    // Normal has no colour of its own, and callers fall back to their text colour.
    return std::nullopt;
}

LogLineModel::LogLineModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void LogLineModel::append(QList<LogLine> lines)
{
    if (lines.isEmpty())
        return;
    // Of more lines than fit, only the last `capacity` would survive the trim.
    if (lines.size() > capacity)
        lines.remove(0, lines.size() - capacity);
    // Example with capacity 5000: 4990 rows plus 20 new lines give an overflow of 10, so rows 0..9
    // go first and the new lines land at rows 4980..4999.
    const int rows = int(entries_.size());
    const int overflow = rows + int(lines.size()) - capacity;
    if (overflow > 0) {
        // Announcing the removal and the insertion separately, rather than resetting, lets the
        // proxy and the view move persistent indexes and selections onto the lines that remain.
        beginRemoveRows({}, 0, overflow - 1);
        entries_.erase(entries_.begin(), entries_.begin() + overflow);
        endRemoveRows();
    }
    const int first = int(entries_.size());
    beginInsertRows({}, first, first + int(lines.size()) - 1);
    for (LogLine& line : lines) {
        Entry e;
        e.time = log_line_model::timeText(line);
        e.lower = line.message.toLower();
        e.severity = logSeverity(e.lower);
        // The line can be moved because the list was taken by value.
        e.line = std::move(line);
        entries_.push_back(std::move(e));
    }
    endInsertRows();
}

void LogLineModel::clear()
{
    if (entries_.empty())
        return;
    beginResetModel();
    entries_.clear();
    endResetModel();
}

int LogLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant LogLineModel::data(const QModelIndex& index, int role) const
{
    // Checking against the top-level row count turns away indexes that point past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Display text never carries the container prefix.
        return rowText(index.row(), false);
    case TimeRole:
        return e.time;
    case ContainerRole:
        return e.line.containerId;
    case MessageRole:
        return e.line.message;
    case SeverityRole:
        return int(e.severity);
    default:
        return {};
    }
}

QString LogLineModel::rowText(int row, bool prefix) const
{
    const Entry& e = entry(row);
    QString out;
    if (!e.time.isEmpty())
        out += e.time + QLatin1Char(' ');
    if (prefix)
        out += e.line.containerId.left(8) + QLatin1Char(' ');
    return out + e.line.message;
}

qsizetype LogLineModel::textBytes() const
{
    qsizetype bytes = 0;
    for (const Entry& e : entries_)
        bytes += 2 * (e.time.size() + e.lower.size() + e.line.message.size() + e.line.containerId.size());
    return bytes;
}

LogFilterModel::LogFilterModel(LogLineModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , source_(source)
{
    setSourceModel(source);
}

void LogFilterModel::setSearch(const QString& text, bool regex)
{
    // An unchanged search returns early, so calling this on every frame does not refilter.
    if (regex == regex_ && text == text_)
        return;
    regex_ = regex;
    text_ = text;
    lower_ = text.toLower();
    // The expression is rebuilt for plain searches too, but it is only consulted when regex_ is
    // set.
    expression_ = QRegularExpression(text, QRegularExpression::CaseInsensitiveOption);
    invalidateFilter();
}

bool LogFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The empty test is made on the lower-cased text, so an empty search shows every line in both
    // modes.
    if (lower_.isEmpty())
        return true;
    const LogLineModel::Entry& e = source_->entry(sourceRow);
    if (regex_)
        return !expression_.isValid() || expression_.match(e.line.message).hasMatch();
    return e.lower.contains(lower_);
}
