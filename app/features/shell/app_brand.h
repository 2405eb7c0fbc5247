#pragma once
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class AppLogo;

// The rail's header: logo, product name and "Collapse menu" when extended; logo and
// "Expand menu" under it when collapsed.
class AppBrand : public QWidget {
    Q_OBJECT

public:
    explicit AppBrand(QWidget* parent = nullptr);

    void setExtended(bool extended);
    QToolButton* toggleButton() const { return toggle_; }

signals:
    void toggleRequested();

private:
    AppLogo* logo_;
    QLabel* name_;
    QToolButton* toggle_;
    QVBoxLayout* layout_;
    QWidget* row_;
};
