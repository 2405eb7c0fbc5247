#pragma once
#include "features/containers/container_view.h"

#include <QFrame>
#include <QHeaderView>
#include <QSet>

class ContainerTableDelegate;
class ContainerTableModel;
class ContainerTreeView;
class QLabel;

// The column titles on a low-contrast surface, and in the selection column the three-state check
// box over all containers of the table.
class ContainerTableHeader final : public QHeaderView {
    Q_OBJECT

public:
    explicit ContainerTableHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void toggleAllRequested();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The container list as a table: header, group rows that collapse, one row per container, and a
// footer with the count. Which optional columns show depends on the width. The table keeps only
// which groups are collapsed; everything else comes from the model, and clicks are reported.
class ContainerTable final : public QFrame {
    Q_OBJECT

public:
    // The optional columns for a width.
    struct Columns {
        bool ports = false;
        bool server = false;
        bool containerId = false;
        static Columns forWidth(int width);
        bool operator==(const Columns&) const = default;
    };

    explicit ContainerTable(ContainerTableModel* model, QWidget* parent = nullptr);

    ContainerTreeView* view() const { return view_; }
    ContainerTableHeader* header() const { return header_; }
    QLabel* footer() const { return footer_; }
    Columns columns() const { return columns_; }
    const QSet<QString>& collapsedNames() const { return collapsed_; }
    // Collapses or expands a group as a tap on its row does.
    void toggleGroup(const QString& name);
    // Forgets collapsed groups: a later table starts with every group expanded.
    void resetGroups();

signals:
    void toggled(const FleetContainer& container);
    void toggledAll(const QList<FleetContainer>& containers, bool value);
    void opened(const FleetContainer& container);
    void actionRequested(const FleetContainer& container, ContainerRowAction action);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    void expandGroups(int first, int last);
    void updateFooter();
    void toggleIndex(const QModelIndex& index);
    void showMenu(const QModelIndex& index, const QPoint& globalPos, bool lifecycleToo);

    ContainerTableModel* model_;
    ContainerTreeView* view_;
    ContainerTableHeader* header_;
    ContainerTableDelegate* delegate_;
    QLabel* footer_;
    Columns columns_;
    QSet<QString> collapsed_;
};
