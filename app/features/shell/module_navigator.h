#pragma once
#include "widgets/page_navigator.h"

class QStackedWidget;

// The shell's page navigator above the module stack. Keyboard focus stays inside the page on top:
// a pushed or popped page takes the focus, a switched module too when the focus was in the
// navigator, and Tab cycles through the top page instead of leaving it or reaching hidden modules.
class ModuleNavigator : public PageNavigator {
    Q_OBJECT

public:
    explicit ModuleNavigator(QStackedWidget* moduleStack, QWidget* parent = nullptr);

    // The widgets of the top page that Tab visits, in focus-chain order.
    QList<QWidget*> tabChain() const;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // The page that is really shown: the current module while no page lies above the stack.
    QWidget* shownPage() const;
    void focusShownPage(bool onlyFromInside);

    QStackedWidget* moduleStack_;
};
