#pragma once
#include <QWidget>

// The product logo drawn as a square of `size` logical pixels; announced as "Vornick logo".
class AppLogo : public QWidget {
    Q_OBJECT

public:
    explicit AppLogo(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
