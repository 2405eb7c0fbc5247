#pragma once
#include <QWidget>

class FlowLayout;

// A row of buttons or chips, `spacing` apart, that wraps onto further lines when its room is too narrow
// for all of them, so that it is never wider than its widest button. Its lines start at the left, as a
// page's or a card's actions do, or end at the right (Qt::AlignRight), as a dialog's do.
class ButtonRow : public QWidget {
    Q_OBJECT

public:
    explicit ButtonRow(QWidget* parent = nullptr, Qt::Alignment alignment = Qt::AlignLeft, int spacing = 8);

    void addWidget(QWidget* widget);
    FlowLayout* flow() const { return flow_; }

private:
    FlowLayout* flow_;
};
