#pragma once
// Every folder under tests/ is one program holding several Qt Test classes; the program runs
// the one class named by its first argument, so that each class stays its own CTest test and
// its own process.
#include <QObject>
#include <functional>
#include <memory>

namespace test {

enum class AppKind { Widgets, Core };

using TestFactory = std::function<std::unique_ptr<QObject>()>;

// Records one test class under `name`; called from static initialisers.
bool registerTestClass(const char* name, AppKind kind, TestFactory factory);

} // namespace test

// The test's file-local namespace names the class: VORNICK_TEST_MAIN(tst_alerts, TestAlerts)
// registers tst_alerts::TestAlerts as "tst_alerts".
#define VORNICK_TEST_REGISTER_(Space, Class, Kind)                                                                     \
    namespace Space {                                                                                                  \
    [[maybe_unused]] const bool registeredTestClass                                                                    \
        = ::test::registerTestClass(#Space, Kind, [] { return std::unique_ptr<QObject>(new Class); });                 \
    }

#define VORNICK_TEST_MAIN(Space, Class) VORNICK_TEST_REGISTER_(Space, Class, ::test::AppKind::Widgets)
#define VORNICK_TEST_GUILESS_MAIN(Space, Class) VORNICK_TEST_REGISTER_(Space, Class, ::test::AppKind::Core)
