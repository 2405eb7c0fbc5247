#pragma once
#include <QComboBox>

// A drop-down that elides a choice longer than its room ("registry.example/sh…"), with the whole choice
// in its tooltip, instead of cutting it off: for a row of drop-downs kept one width whatever is chosen.
class ElidingComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // The text drawn for the current choice.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    int textRoom() const;
};
