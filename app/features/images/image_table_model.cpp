/*
 * Turns lists of ImageSummary into the rows of a table model and filters them for the images
 * screen. imageRows precomputes each row's key, lowered search text and creation text once per
 * load; setRows hands the new rows to keyed_rows::apply with the key and sameRow, which it uses to
 * update rows_. ImageFilterProxy keeps a lowered query and a dangling flag and asks the source
 * model about each row. The free helpers give the title, status, container text and run reference
 * used by the table and the cards.
 */
#include "features/images/image_table_model.h"

#include "models/formatters.h"
#include "models/text_pool.h"
#include "theme/app_text.h"
#include "widgets/keyed_rows.h"
#include "widgets/plain_text.h"
#include "widgets/table_frame.h"

#include <algorithm>
#include <stdexcept>

namespace image_table_model {
namespace {

// Compares every field the table or the cards show, so any visible change makes the row differ.
bool sameRow(const ImageSummary& a, const ImageSummary& b)
{
    return a.serverId == b.serverId && a.id == b.id && a.serverName == b.serverName && a.repoTags == b.repoTags
        && a.sizeBytes == b.sizeBytes && a.createdUnix == b.createdUnix && a.dangling == b.dangling
        && a.containersCount == b.containersCount;
}

// One static list, built on first use; its keys "run" and "remove" are the ones the screen's
// onAction handles.
const QList<TableAction>& rowActions()
{
    static const QList<TableAction> actions{
        {QStringLiteral("run"), AppIcons::Ref("play_arrow"), QStringLiteral("Run container from this image"), {}},
        {QStringLiteral("remove"), AppIcons::Ref("delete"), QStringLiteral("Remove"), {}}};
    return actions;
}

} // namespace
} // namespace image_table_model

QString imageTitle(const ImageSummary& image)
{
    return image.repoTags.isEmpty() ? QStringLiteral("Untagged image") : image.repoTags.join(QStringLiteral(", "));
}

// Dangling wins over use: a dangling image with 2 containers is "Dangling"; otherwise a count
// below 1 is "Unused".
StatusResult imageStatus(const ImageSummary& image)
{
    if (image.dangling)
        return {QStringLiteral("Dangling"), StatusTone::Warning};
    if (image.containersCount < 1)
        return {QStringLiteral("Unused"), StatusTone::Neutral};
    return {QStringLiteral("In use"), StatusTone::Healthy};
}

// Only exactly one is singular: 0 gives "0 containers", 1 gives "1 container".
QString imageContainersText(const ImageSummary& image)
{
    return image.containersCount == 1 ? QStringLiteral("1 container")
                                      : QString::number(image.containersCount) + QStringLiteral(" containers");
}

// A creation time createdAt cannot turn into a date throws, and then shows as a dash.
QString imageCreatedText(const ImageSummary& image)
{
    try {
        return image.createdAt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    } catch (const std::exception&) {
        return QStringLiteral("—");
    }
}

QString imageRunReference(const ImageSummary& image)
{
    return image.repoTags.isEmpty() ? image.id : image.repoTags.first();
}

// Takes the list by value and moves each summary into its row.
QList<ImageRow> imageRows(QList<ImageSummary> images)
{
    TextPool pool;
    QList<ImageRow> rows;
    rows.reserve(images.size());
    for (ImageSummary& image : images) {
        pool.intern(image.serverId);
        pool.intern(image.serverName);
        ImageRow row;
        // Server id and image id together, e.g. "s1\nsha256:ab", so the same image on two servers
        // yields two distinct rows.
        row.key = image.serverId + QLatin1Char('\n') + image.id;
        // Tags and id lowered and joined by newlines, e.g. ["Nginx:1.27"] with id "sha256:ab"
        // gives "nginx:1.27\nsha256:ab", so a query without a newline cannot match across two
        // parts.
        row.search = (image.repoTags.join(QLatin1Char('\n')) + QLatin1Char('\n') + image.id).toLower();
        // Formatted once per load instead of on every paint.
        row.created = imageCreatedText(image);
        row.image = std::move(image);
        rows.append(std::move(row));
    }
    return rows;
}

ImageTableModel::ImageTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ImageTableModel::setRows(QList<ImageRow> next)
{
    keyed_rows::apply(
        *this, {}, ColumnCount, rows_, std::move(next), [](const ImageRow& r) -> const QString& { return r.key; },
        &ImageTableModel::sameRow);
}

bool ImageTableModel::sameRow(const ImageRow& a, const ImageRow& b)
{
    return image_table_model::sameRow(a.image, b.image);
}

void ImageTableModel::setImages(QList<ImageSummary> images)
{
    setRows(imageRows(std::move(images)));
}

const ImageSummary* ImageTableModel::imageAt(int row) const
{
    // Returns null for any row outside rows_, which callers treat as no image.
    return row >= 0 && row < rows_.size() ? &rows_[row].image : nullptr;
}

bool ImageTableModel::matches(int row, const QString& query) const
{
    // The query must already be lowered, as the proxy does; an empty query matches every valid
    // row.
    return row >= 0 && row < rows_.size() && (query.isEmpty() || rows_[row].search.contains(query));
}

int ImageTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ImageTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Indexes outside the rows or columns yield an empty value for every role.
QVariant ImageTableModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rows_.size() || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    const ImageRow& r = rows_[index.row()];
    const ImageSummary& i = r.image;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Title:
            return imageTitle(i);
        case Status:
            return imageStatus(i).label;
        case Server:
            return i.serverName;
        case Size:
            return formatBytes(i.sizeBytes);
        case Containers:
            return QString::number(i.containersCount);
        case Created:
            return r.created;
        case Id:
            return i.shortId();
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // Only the title column, which can hold many tags, has a tooltip.
        return column == Title ? QVariant(plainToolTip(imageTitle(i))) : QVariant();
    case Qt::FontRole: {
        // Both fonts are built on first use and then reused for every cell.
        static const QFont title = AppText::titleSmall().font;
        static const QFont mono = AppText::mono().font;
        if (column == Title)
            return title;
        if (column == Created || column == Id)
            return mono;
        return {};
    }
    case Qt::TextAlignmentRole:
        if (column == Size || column == Containers)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::AccessibleTextRole:
        if (column == Actions)
            return tableActionsAccessibleText(image_table_model::rowActions());
        if (column == Status)
            return QStringLiteral("Status: ") + imageStatus(i).label;
        // Other columns read out their displayed text.
        return data(index, Qt::DisplayRole);
    case ToneRole:
        return int(imageStatus(i).tone);
    // The card's second line is the server name, size and container count joined by dots.
    case CardLineRole:
        return i.serverName + QStringLiteral("  ·  ") + formatBytes(i.sizeBytes) + QStringLiteral("  ·  ")
            + imageContainersText(i);
    case SearchRole:
        return r.search;
    default:
        if (role == TableRoles::Actions && column == Actions)
            return QVariant::fromValue(image_table_model::rowActions());
        if (role == TableRoles::Key)
            return r.key;
        return {};
    }
}

QVariant ImageTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return (section == Size || section == Containers) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    // Eight headings, the last empty for the actions column, matching the eight column widths the
    // screen sets.
    static const QStringList headings{QStringLiteral("REPOSITORY:TAG"), QStringLiteral("STATUS"),
        QStringLiteral("SERVER"), QStringLiteral("SIZE"), QStringLiteral("CONTAINERS"), QStringLiteral("CREATED"),
        QStringLiteral("ID"), QString()};
    return section >= 0 && section < headings.size() ? headings[section] : QVariant();
}

ImageFilterProxy::ImageFilterProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void ImageFilterProxy::setQuery(const QString& text)
{
    // "  Nginx " and "nginx" are the same query, so the second causes no refilter.
    const QString query = text.trimmed().toLower();
    if (query == query_)
        return;
    query_ = query;
    // One layout change rather than a removal or insertion per run of rows that came or went: over
    // thousands of rows a keystroke would otherwise notify the view thousands of times.
    invalidate();
}

void ImageFilterProxy::setDanglingOnly(bool on)
{
    if (on == danglingOnly_)
        return;
    danglingOnly_ = on;
    invalidate();
}

const ImageSummary* ImageFilterProxy::imageAt(const QModelIndex& index) const
{
    // The source is assumed to be an ImageTableModel; with no source or an invalid index the
    // result is null.
    auto* source = static_cast<ImageTableModel*>(sourceModel());
    return source && index.isValid() ? source->imageAt(mapToSource(index).row()) : nullptr;
}

// The dangling check runs before the text search, and a row with no image is rejected outright.
bool ImageFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    auto* source = static_cast<ImageTableModel*>(sourceModel());
    const ImageSummary* i = source->imageAt(sourceRow);
    if (!i || (danglingOnly_ && !i->dangling))
        return false;
    return source->matches(sourceRow, query_);
}
