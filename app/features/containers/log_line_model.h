#pragma once
#include "models/container.h"

#include <QAbstractListModel>
#include <QColor>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <deque>
#include <optional>

// How a log line is coloured: by a guess at its severity from words in the message.
enum class LogSeverity { Normal, Warning, Error };
// "error", "fatal", "exception" or "panic" anywhere in the lower-cased message: Error; else "warn":
// Warning; else Normal.
LogSeverity logSeverity(const QString& lowerMessage);
// Red for errors, amber for warnings, nothing (the default text colour) otherwise.
std::optional<QColor> logSeverityColor(LogSeverity severity);

// The most recent lines of a log stream, oldest first, at most `capacity` of them: appending more
// removes the oldest in one step. Rows are the lines in arrival order.
class LogLineModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int capacity = 5000;

    enum Role {
        TimeRole = Qt::UserRole + 1, // "HH:MM:SS" in local time, empty for a line without time
        ContainerRole,               // the line's container id
        MessageRole,                 // the whole message
        SeverityRole,                // LogSeverity as int
    };

    struct Entry {
        LogLine line;
        QString time;
        QString lower; // the message lower-cased, for severity and plain search
        LogSeverity severity = LogSeverity::Normal;
    };

    explicit LogLineModel(QObject* parent = nullptr);

    // Appends the lines in order and trims the oldest beyond the capacity.
    void append(QList<LogLine> lines);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const Entry& entry(int row) const { return entries_[std::size_t(row)]; }

    // The row as text: the time and a space when it has one, the first 8 characters of its container
    // id and a space with `prefix`, then the whole message.
    QString rowText(int row, bool prefix) const;
    // Bytes held by the lines' texts, for the memory bound.
    qsizetype textBytes() const;

private:
    std::deque<Entry> entries_;
};

// The lines that pass the search: all when it is empty; with `regex`, those whose message matches
// the text as a case-insensitive expression (all when it is not a valid one); else those whose
// lower-cased message contains the lower-cased text.
class LogFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit LogFilterModel(LogLineModel* source, QObject* parent = nullptr);

    void setSearch(const QString& text, bool regex);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    LogLineModel* source_;
    QString text_;
    QString lower_;
    bool regex_ = false;
    QRegularExpression expression_;
};
