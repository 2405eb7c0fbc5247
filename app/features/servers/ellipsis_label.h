#pragma once
#include <QLabel>

// A one-line label that ends in "…" when narrower than its text; text() stays whole.
class EllipsisLabel : public QLabel {
    Q_OBJECT

public:
    explicit EllipsisLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
