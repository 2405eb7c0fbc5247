#pragma once
// The Git report's list by deployment: a tile per deployment, opened to show its commits.
#include "features/deployments/git_report_csv.h"
#include "models/git_report.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

// The rows the list shows, keyed by deployment id; an equal list changes nothing on screen.
class GitReportTileModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void apply(QList<GitReportRow> rows)
    {
        QStringList ids;
        for (const GitReportRow& r : rows)
            ids << r.deploymentId;
        if (ids != ids_) {
            beginResetModel();
            rows_ = std::move(rows);
            ids_ = std::move(ids);
            endResetModel();
            return;
        }
        rows_ = std::move(rows);
        if (!rows_.isEmpty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1));
    }
    const GitReportRow& row(int at) const { return rows_.at(at); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const GitReportRow& r = rows_.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return (r.sourceName.isEmpty() ? r.deploymentId : r.sourceName) + QStringLiteral(", ")
                + gitReportStatusLabel(r.status);
        return {};
    }

private:
    QList<GitReportRow> rows_;
    QStringList ids_;
};

// The list of tiles; Enter or Space opens and closes the current tile, Ctrl+Enter opens its deployment.
class GitReportTileList final : public QListView {
public:
    std::function<void(const QModelIndex&)> toggle;
    std::function<void(const QModelIndex&)> open;
    using QListView::QListView;
    void relayout() { scheduleDelayedItemsLayout(); }
    void setBottomSpace(int pixels) { setViewportMargins(0, 0, 0, pixels); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Paints a tile (opened when `isExpanded` says so for its deployment); a click on "Open deployment"
// opens it, anywhere else opens or closes the tile.
class GitReportTileDelegate final : public QStyledItemDelegate {
public:
    GitReportTileDelegate(
        const GitReportTileModel* model, std::function<bool(const QString&)> isExpanded, QListView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    std::function<void(const QModelIndex&)> onOpen;
    std::function<void(const QModelIndex&)> onToggle;

private:
    const GitReportTileModel* model_;
    std::function<bool(const QString&)> isExpanded_;
    QListView* view_;
};
