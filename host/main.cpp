#include "main_window.h"

#include <QApplication>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

int main(int argc, char* argv[])
{
#ifdef M_ARENA_MAX
    // Fleet-wide lists are decoded on the thread pool, and glibc gives each thread an allocator arena
    // of its own that keeps the freed decode buffers: two arenas hold what is live, not a copy per thread.
    mallopt(M_ARENA_MAX, 2);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornick"));
    QApplication::setOrganizationName(QStringLiteral("Vornick"));
    // Closing the window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    MainWindow window;
    window.show();
    return QApplication::exec();
}
