#pragma once
#include <QAbstractListModel>
#include <QList>
#include <QSize>
#include <QString>

// A text shown line by line: the whole text is held once, with the offset where each line starts, so
// that a list view can show a result of any size without a widget or a string per line. Line ends
// ("\n", "\r\n") are not part of a line's text.
class CsvLineModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit CsvLineModel(QObject* parent = nullptr);

    // Replaces the text.
    void setText(QString text);
    const QString& text() const { return text_; }
    QString line(int row) const;
    qsizetype longestLine() const { return longest_; }
    // One character column and line of the view's monospaced font: every line is as wide as the longest.
    void setCharSize(QSize charSize);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QString text_;
    QList<qsizetype> starts_;
    qsizetype longest_ = 0;
    QSize charSize_{8, 16};
};
