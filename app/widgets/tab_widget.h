#pragma once
#include <QTabWidget>

// A tab widget on the panel's tab bar (TabBar), whose labels stay readable in a narrow window.
class TabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit TabWidget(QWidget* parent = nullptr);
};
