#pragma once
#include <QMainWindow>

// The one window: hosts the application's root view and registers the platform
// plug-ins before it is first shown.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};
