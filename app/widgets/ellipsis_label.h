#pragma once
#include <QLabel>

// A one-line plain-text label that ends in "…" when narrower than its text; text() stays whole, and
// a cut label shows the whole text as its tooltip (unless it has a tooltip of its own).
class EllipsisLabel : public QLabel {
    Q_OBJECT

public:
    explicit EllipsisLabel(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the text is cut at the current width.
    bool isElided() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
