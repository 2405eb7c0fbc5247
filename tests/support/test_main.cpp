#include "test_main.h"

#include "font_set.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test {
namespace {

struct Entry {
    AppKind kind;
    TestFactory factory;
};

std::map<std::string, Entry>& registry()
{
    static std::map<std::string, Entry> entries;
    return entries;
}

QtMessageHandler qtTestHandler = nullptr;

// A warning fails the test function (or data row) it is printed in unless the test expects it with
// QTest::ignoreMessage: Qt Test checks the expected ones first, then the fail-on-warning patterns,
// which it forgets after each function, so the pattern is armed again for each new one.
// What the offscreen platform the tests draw on says about itself, not about the panel: it has no
// window system to pass a window's size limits, raising or keyboard grab to, and says so each time.
bool fromTestPlatform(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support "));
}

void failOnWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && fromTestPlatform(message))
        return;
    if (type == QtWarningMsg && QTest::currentTestFunction()) {
        static std::mutex mutex;
        static QByteArray armedFor;
        const std::lock_guard lock(mutex);
        const char* tag = QTest::currentDataTag();
        const QByteArray current = QByteArray(QTest::currentTestFunction()) + '/' + (tag ? tag : "");
        if (current != armedFor) {
            armedFor = current;
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        }
    }
    qtTestHandler(type, context, message);
}

} // namespace

bool registerTestClass(const char* name, AppKind kind, TestFactory factory)
{
    return registry().emplace(name, Entry{kind, std::move(factory)}).second;
}

} // namespace test

int main(int argc, char** argv)
{
    test::pinFonts();
    const auto& entries = test::registry();
    const auto found = argc >= 2 ? entries.find(argv[1]) : entries.end();
    if (found == entries.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:\n", argv[0]);
        for (const auto& [name, entry] : entries)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }

    // Qt Test sees the program as if it held this one class.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    std::unique_ptr<QCoreApplication> app;
    if (found->second.kind == test::AppKind::Widgets) {
        app = std::make_unique<QApplication>(count, args.data());
        app->setAttribute(Qt::AA_Use96Dpi, true);
        if (const QString missing = test::missingFonts(); !missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(missing));
            return 1;
        }
    } else {
        app = std::make_unique<QCoreApplication>(count, args.data());
    }
    std::unique_ptr<QObject> testObject = found->second.factory();
    QTest::qInit(testObject.get(), count, args.data());
    test::qtTestHandler = qInstallMessageHandler(test::failOnWarnings);
    const int failures = QTest::qRun();
    QTest::qCleanup();
    // What the last test left waiting ends before the program does: a coroutine that a destroyed
    // object resumes from the event loop, a deferred delete. Otherwise its frame outlives the event
    // loop and the leak check reports it.
    testObject.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failures;
}
