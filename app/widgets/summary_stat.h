#pragma once
#include <QFrame>
#include <optional>

class QLabel;

// A counter: the value (title medium, in `valueColor` or onSurface) and its label, in a small outlined box.
class SummaryStat : public QFrame {
    Q_OBJECT

public:
    SummaryStat(QString value, QString label, std::optional<QColor> valueColor = {}, QWidget* parent = nullptr);

    QString value() const;
    QString label() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* value_;
    QLabel* label_;
};
