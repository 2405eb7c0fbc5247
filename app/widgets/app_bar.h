#pragma once
#include "theme/app_icons.h"

#include <QFrame>

class EllipsisLabel;
class ProgressSpinner;
class QHBoxLayout;
class QToolButton;

// The 56-pixel bar at the top of a page: a back button that pops the page (when asked for), the
// title, and the actions added at its end. Every page's bar has the same margins and its icon
// buttons one size. The title is plain text (it often carries a name from the control plane) and is
// cut with "…" when the bar is too narrow, the whole title then showing as its tooltip.
class AppBar : public QFrame {
    Q_OBJECT

public:
    // The size of every icon in a bar.
    static constexpr int iconSize = 24;

    AppBar(QWidget* page, const QString& title, bool back = false);

    // The back button alone, for a page whose bar is laid out otherwise: it pops `page`.
    static QToolButton* backButton(QWidget* page, QWidget* parent);
    // An icon button of the bar's size with `tip` as its tooltip and accessible name.
    static QToolButton* iconButton(const AppIcons::Ref& icon, const QString& tip, QWidget* parent);

    EllipsisLabel* title() const { return title_; }
    // The bar's row, for what a page places beside its actions (spacing, progress).
    QHBoxLayout* row() const { return row_; }
    // Adds an action at the end.
    void addTrailing(QWidget* action);
    // Adds an icon button at the end (see iconButton) and returns it.
    QToolButton* addIconAction(const AppIcons::Ref& icon, const QString& tip);
    // A progress circle, hidden at first, for work the page runs: right after the title, so that showing
    // it takes room from the title alone (no action of the bar moves) and hidden it leaves no gap.
    ProgressSpinner* addBusySpinner(int size);

private:
    QHBoxLayout* row_;
    EllipsisLabel* title_;
};
