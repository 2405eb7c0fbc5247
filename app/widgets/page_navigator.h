#pragma once
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <functional>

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
    // Asked before the back button, Esc, Alt+Left or a module switch takes `page` away; it answers
    // whether the page may go (a page holding unsaved edits asks the operator first). Popping with
    // a value, as a page does after saving, asks nothing.
    using LeaveGuard = std::function<QCoro::Task<bool>()>;
    void setLeaveGuard(QWidget* page, LeaveGuard guard);
    // Pops the top page once its leave guard lets it go: the back button, Esc and Alt+Left.
    void back();
    // Asks the guards of the pages above the root, top first; true when every one lets go.
    QCoro::Task<bool> mayLeaveAll();
    bool hasLeaveGuards() const;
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
    // Per pushed page, the control that had the focus in the page it covers: it gets it back on pop.
    struct CoveredFocus {
        QPointer<QWidget> page;
        QPointer<QWidget> control;
    };
    QList<CoveredFocus> coveredFocus_;
    static LeaveGuard leaveGuardOf(const QWidget* page);

    // A guard is asking: further back or switch requests wait for its answer and are dropped.
    bool asking_ = false;
};
