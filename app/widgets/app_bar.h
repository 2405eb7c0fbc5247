#pragma once
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The 56-pixel bar at the top of a page: a back button that pops the page (when asked for), the
// title, and the actions added at its end. The title is plain text: it often carries a name from the
// control plane.
class AppBar : public QFrame {
    Q_OBJECT

public:
    AppBar(QWidget* page, const QString& title, bool back = false);

    // The back button alone, for a page whose bar is laid out otherwise: it pops `page`.
    static QToolButton* backButton(QWidget* page, QWidget* parent);

    QLabel* title() const { return title_; }
    // The bar's row, for what a page places beside its actions (spacing, progress).
    QHBoxLayout* row() const { return row_; }
    // Adds an action at the end; the bar's right edge then leaves only the buttons' own padding.
    void addTrailing(QWidget* action);

private:
    QHBoxLayout* row_;
    QLabel* title_;
};
