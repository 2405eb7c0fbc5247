#pragma once
#include <functional>

class StateMessage;
class QWidget;

// What the Containers list area says when the answer holds no container: while a search or filter
// narrows the list (`filtered`), "No containers match" with "Clear filters" running `onClear`; else
// "No containers yet", with "Create container" running `onCreate` when it is set.
StateMessage* containerListEmptyMessage(
    bool filtered, std::function<void()> onClear, std::function<void()> onCreate, QWidget* parent);
