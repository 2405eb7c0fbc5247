#pragma once
#include <QFrame>

class QStackedWidget;

// The bar at the bottom of the container list while containers are selected: six actions for all of
// them at once, or a small progress indicator while one runs.
class ContainerBulkBar final : public QFrame {
    Q_OBJECT

public:
    explicit ContainerBulkBar(QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const;

signals:
    void actionRequested(const QString& action);

private:
    QStackedWidget* stack_;
    QWidget* buttons_;
    QWidget* busy_;
};
