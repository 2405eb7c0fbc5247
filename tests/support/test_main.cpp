#include "test_main.h"

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <map>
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

} // namespace

bool registerTestClass(const char* name, AppKind kind, TestFactory factory)
{
    return registry().emplace(name, Entry{kind, std::move(factory)}).second;
}

} // namespace test

int main(int argc, char** argv)
{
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
    } else {
        app = std::make_unique<QCoreApplication>(count, args.data());
    }
    const std::unique_ptr<QObject> testObject = found->second.factory();
    return QTest::qExec(testObject.get(), count, args.data());
}
