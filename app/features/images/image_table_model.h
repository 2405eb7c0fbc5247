#pragma once
#include "models/image.h"
#include "widgets/status_tone.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

// "nginx:1.25, nginx:latest", or "Untagged image" without tags.
QString imageTitle(const ImageSummary& image);
// "Dangling" (warning) before "Unused" (neutral, no container) before "In use" (healthy).
StatusResult imageStatus(const ImageSummary& image);
// "1 container", otherwise the count and " containers" (also for none).
QString imageContainersText(const ImageSummary& image);
// "2024-05-01 14:00:00" in local time, "—" for a time beyond the calendar.
QString imageCreatedText(const ImageSummary& image);
// The reference a container is started from: the first tag, or the full id without tags.
QString imageRunReference(const ImageSummary& image);

// One image as the list shows it, worked out where the answer is decoded: its key (server and id), the
// record, the lower-cased tags and id the search looks in, and the creation time's text.
struct ImageRow {
    QString key;
    ImageSummary image;
    QString search;
    QString created;
};
// The rows of an answer in its order, the texts that repeat over thousands of rows (server ids and
// names) shared. Any thread.
QList<ImageRow> imageRows(QList<ImageSummary> images);

// The images as loaded, one row each in the answer's order, shared by the table and the cards. An
// answer is applied as a keyed diff against what is shown: equal rows stay untouched (an unchanged
// answer emits nothing), changed ones are redrawn, new and gone ones inserted and removed, and rows
// the answer moved follow it with their persistent indexes.
class ImageTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Title, Status, Server, Size, Containers, Created, Id, Actions, ColumnCount };
    enum Role {
        // The StatusTone of the row's status, as int (its label is the Status column's text).
        ToneRole = Qt::UserRole + 1,
        // The card's second line: server, size and containers.
        CardLineRole,
        // The lower-cased tags and id the search looks in.
        SearchRole,
    };

    explicit ImageTableModel(QObject* parent = nullptr);

    void setRows(QList<ImageRow> rows);
    const QList<ImageRow>& rows() const { return rows_; }
    // Whether two rows of one key show the same.
    static bool sameRow(const ImageRow& a, const ImageRow& b);
    // The same for records (their rows worked out here).
    void setImages(QList<ImageSummary> images);
    const ImageSummary* imageAt(int row) const;
    // Whether the search text (already trimmed and lower-cased) finds the row.
    bool matches(int row, const QString& query) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ImageRow> rows_;
};

// The loaded images narrowed by the search (tags and full id, trimmed, case ignored) and to dangling
// ones; the rows keep the answer's order.
class ImageFilterProxy final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ImageFilterProxy(QObject* parent = nullptr);

    void setQuery(const QString& text);
    void setDanglingOnly(bool on);
    const ImageSummary* imageAt(const QModelIndex& index) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString query_;
    bool danglingOnly_ = false;
};
