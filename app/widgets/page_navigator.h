#pragma once
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

class PageResultCarrier;

// A stack of pages: the root stays, pages pushed above it are shown one at a time. push() completes
// with the value the page is popped with (a null QVariant when popped without one or destroyed);
// Esc and Alt+Left pop the top page.
class PageNavigator : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageNavigator(QWidget* root, QWidget* parent = nullptr);

    // Shows `page` above the others (the navigator takes it) and waits until it is popped.
    QCoro::Task<QVariant> push(QWidget* page);
    // Removes the top page (never the root) and completes its push with `result`, or, when popped
    // without one (back, Esc, Alt+Left), with the page's back result.
    void pop(QVariant result = {});
    // What `page` yields when it is popped without a value, e.g. true once it changed something.
    void setBackResult(QWidget* page, QVariant result);
    // Pops every page above the root.
    void popToRoot();
    // Pages above the root.
    int depth() const { return count() - 1; }
    QWidget* root() const { return widget(0); }
    QWidget* top() const { return widget(count() - 1); }
    // The nearest navigator holding `widget`, or null.
    static PageNavigator* of(const QWidget* widget);

signals:
    void depthChanged(int depth);

private:
    QHash<QWidget*, QPointer<PageResultCarrier>> pending_;
};
