#pragma once
#include <QDialog>

class QLabel;
class QToolButton;

// Asks for a service's replica count between 1 and 50 (a recorded count outside stays until changed).
class ScaleDialog : public QDialog {
    Q_OBJECT

public:
    ScaleDialog(const QString& service, qint64 initial, QWidget* parent = nullptr);

    qint64 replicas() const { return replicas_; }
    void setReplicas(qint64 value);

private:
    qint64 replicas_;
    QToolButton* minus_;
    QToolButton* plus_;
    QLabel* count_;
};
