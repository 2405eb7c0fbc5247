/*
 * Builds the main window as a 1280×800 frame centred on the primary screen's available area. The
 * platform plug-ins are registered before the root view is made; that view then fills the window
 * and lends it its title.
 */
#include "main_window.h"

#include "generated_plugin_registrant.h"
#include "platform/plugin_registry.h"
#include "vornick_app.h"

#include <QGuiApplication>
#include <QScreen>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // The window keeps its own frame; the root view fills it.
    const QSize size(1280, 800);
    QRect frame(QPoint(0, 0), size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    setGeometry(frame);
    RegisterGeneratedPlugins(PluginRegistry::instance());
    auto* root = new VornickApp(this);
    setCentralWidget(root);
    setWindowTitle(root->windowTitle());
}
