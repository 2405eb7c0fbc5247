/*
 * Starts the Qt application under the Vornick name, shows the one main window, and runs the event
 * loop until that window closes.
 */
#include "main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornick"));
    QApplication::setOrganizationName(QStringLiteral("Vornick"));
    // Closing the window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    MainWindow window;
    window.show();
    return QApplication::exec();
}
