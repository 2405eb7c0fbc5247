#include "features/databases/csv_line_model.h"

CsvLineModel::CsvLineModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void CsvLineModel::setText(QString text)
{
    beginResetModel();
    text_ = std::move(text);
    starts_.clear();
    longest_ = 0;
    const qsizetype size = text_.size();
    if (size > 0) {
        const QChar* data = text_.constData();
        starts_.reserve(size / 32 + 1);
        qsizetype start = 0;
        for (qsizetype n = 0; n < size; ++n) {
            if (data[n] != QLatin1Char('\n'))
                continue;
            longest_ = std::max(longest_, n - start);
            starts_.append(start);
            start = n + 1;
        }
        // A last line without a line end still counts; a final line end opens no empty line.
        if (start < size) {
            longest_ = std::max(longest_, size - start);
            starts_.append(start);
        }
    }
    endResetModel();
}

QString CsvLineModel::line(int row) const
{
    if (row < 0 || row >= starts_.size())
        return {};
    const qsizetype start = starts_[row];
    // The next line starts after this one's "\n"; the last one may end without one.
    qsizetype end = row + 1 < starts_.size() ? starts_[row + 1] - 1 : text_.size();
    if (end == text_.size() && end > start && text_[end - 1] == QLatin1Char('\n'))
        --end;
    if (end > start && text_[end - 1] == QLatin1Char('\r'))
        --end;
    return text_.mid(start, end - start);
}

void CsvLineModel::setCharSize(QSize charSize)
{
    charSize_ = charSize;
    if (!starts_.isEmpty())
        emit dataChanged(index(0), index(int(starts_.size()) - 1), {Qt::SizeHintRole});
}

int CsvLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(starts_.size());
}

QVariant CsvLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= starts_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return line(index.row());
    case Qt::SizeHintRole:
        // Every line as wide as the longest, so the view scrolls sideways over the whole text.
        return QSize(int(std::min<qsizetype>(longest_, 100000)) * charSize_.width() + 16, charSize_.height());
    default:
        return {};
    }
}
