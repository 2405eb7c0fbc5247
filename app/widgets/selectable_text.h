#pragma once
#include "theme/text_style.h"

#include <QTextEdit>

// Plain text the user may select and copy, wrapping at word boundaries and breaking a word wider than
// its width anywhere (a connection string, a URI) instead of cutting it. Its height follows its width;
// a copy gives the text exactly as set. The wheel scrolls what holds it.
class SelectableText : public QTextEdit {
    Q_OBJECT

public:
    SelectableText(const QString& text, const TextStyle& style, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void forgetMeasures();

    QString text_;
    // The last two widths measured and their heights: a layout asks for the text's natural width (its size
    // hint) and for the width it gives, again and again, and neither evicts the other.
    struct Measure {
        int width = -1;
        int height = 0;
    };
    mutable Measure measured_[2];
    mutable int newest_ = 0;
};
