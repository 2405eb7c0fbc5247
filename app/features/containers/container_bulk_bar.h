#pragma once
#include <QFrame>

class QHBoxLayout;
class QStackedWidget;

// The bar at the bottom of the container list while containers are selected: six actions for all of
// them at once, or a small progress indicator while one runs. The six always stand in one row: where
// their buttons do not fit side by side in the room the parent gives the bar (a compact window), each
// label stands under its icon. The bar takes its form from its parent's width, also while it is hidden,
// so a parent that keeps the bar's room keeps its height.
class ContainerBulkBar final : public QFrame {
    Q_OBJECT

public:
    explicit ContainerBulkBar(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const;

signals:
    void actionRequested(const QString& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setCompact(bool compact);

    QStackedWidget* stack_;
    QWidget* actions_;
    QWidget* buttons_;
    QHBoxLayout* buttonRow_;
    QWidget* compactButtons_;
    QWidget* busy_;
    bool compact_ = false;
};
