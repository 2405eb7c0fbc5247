#pragma once
#include <QLabel>
#include <algorithm>

// A word-wrapped label whose height follows the width it is actually given. QLabel answers the layout's
// height-for-width question for the layout's whole width, even when its own maximum width is smaller
// (a wider title above it), and then gets too few lines and cuts its text at the top and bottom.
class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setWordWrap(true);
    }

    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
};
