#pragma once
// The dense rows of the Deploy page's lists (Compose files, variable groups): a leading icon or dot,
// a title, subtitle lines and compact trailing icon actions, painted by one delegate.
#include "theme/app_icons.h"
#include "widgets/table_frame.h"

#include <QAbstractListModel>
#include <QListView>

struct DenseRow {
    // A leading icon, or a small round dot in `leadingColor` when `icon` is null.
    AppIcons::Ref icon;
    QColor leadingColor;
    QString title;
    // Lines joined by "\n".
    QString subtitle;
    QList<TableAction> actions;
};

class DenseRowModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole };
    using QAbstractListModel::QAbstractListModel;

    // Every load replaces the whole list (the page shows its progress in between).
    void setRows(QList<DenseRow> rows);
    const DenseRow& row(int i) const { return rows_.at(i); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<DenseRow> rows_;
};

// A tap (or Enter) on a row reports rowActivated; a tap on an action, or its entry in the row's
// context menu (menu key, Shift+F10, right click), reports actionTriggered with where to open a menu.
class DenseRowList final : public QListView {
    Q_OBJECT

public:
    explicit DenseRowList(DenseRowModel* model, QWidget* parent = nullptr);

    DenseRowModel* rows() const { return model_; }
    // Where action `i` of `row` is painted, in viewport coordinates.
    QRect actionRect(int row, int i) const;

signals:
    void rowActivated(int row);
    void actionTriggered(int row, const QString& key, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void showRowMenu(int row, const QPoint& globalPos);
    DenseRowModel* model_;
    // The row a left press began on; a release elsewhere does nothing.
    int pressedRow_ = -1;
};
