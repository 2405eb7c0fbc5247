#pragma once
// Every folder under tests/ is one program holding several Qt Test classes; the program runs
// the one class named by its first argument, so that each class stays its own CTest test and
// its own process.
#include <QObject>
#include <QTest>
#include <functional>
#include <memory>

// A QTRY_ wait ends as soon as its condition holds; the bound matters only when a test fails. Qt's
// 5 s is too short for a sanitizer build on a loaded two-core machine (a 5,000-row page took 6.5 s),
// so every unbounded wait here allows 30 s.
#define VORNICK_TRY_TIMEOUT 30000
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), VORNICK_TRY_TIMEOUT)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                                          \
    QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), VORNICK_TRY_TIMEOUT)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), VORNICK_TRY_TIMEOUT)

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
