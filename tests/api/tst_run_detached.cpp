#include "api/run_detached.h"

#include "test_main.h"
#include <QCoroTimer>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace tst_run_detached {

namespace {

// Fails with `text` once the event loop has run, as a request's failure does.
QCoro::Task<void> failLater(std::string text, bool* reached)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    *reached = true;
    throw std::runtime_error(text);
}

} // namespace

class TestRunDetached : public QObject {
    Q_OBJECT

private slots:
    // An escaped failure is a warning with its text; a session token in it (a stream address's
    // query, a bearer header) never reaches the log.
    void escapedFailureIsWarned_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "db down"
                               << "db down";
        QTest::newRow("stream address") << "Error opening ws://h:8080/api/x/stream?token=abc.def-1&since=2"
                                        << "Error opening ws://h:8080/api/x/stream?token=…&since=2";
        QTest::newRow("token last") << "ws://h/api/builds/b1/stream?token=s3cr3t refused"
                                    << "ws://h/api/builds/b1/stream?token=… refused";
        QTest::newRow("bearer") << "sent Authorization: Bearer s3cr3t"
                                << "sent Authorization: Bearer …";
    }
    void escapedFailureIsWarned()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        bool reached = false;
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("A background task failed: ") + logged));
        runDetached(failLater(text.toStdString(), &reached));
        QTRY_VERIFY(reached);
    }

    // With a context, the failure's text also goes to the page while it exists; a page gone
    // meanwhile gets nothing, and the warning is written either way.
    void failureReachesALivePageOnly()
    {
        auto page = std::make_unique<QObject>();
        QStringList shown;
        bool reached = false;
        QTest::ignoreMessage(QtWarningMsg, "A background task failed: the list failed");
        runDetached(failLater("the list failed", &reached), page.get(), [&](const QString& t) { shown << t; });
        QTRY_COMPARE(shown, QStringList{"the list failed"});

        reached = false;
        QTest::ignoreMessage(QtWarningMsg, "A background task failed: too late");
        runDetached(failLater("too late", &reached), page.get(), [&](const QString& t) { shown << t; });
        page.reset();
        QTRY_VERIFY(reached);
        QCOMPARE(shown, QStringList{"the list failed"});
    }

    void successIsSilent()
    {
        bool done = false;
        runDetached([](bool* d) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(0);
            co_await timer;
            *d = true;
        }(&done));
        QTRY_VERIFY(done);
    }
};

} // namespace tst_run_detached

VORNICK_TEST_GUILESS_MAIN(tst_run_detached, TestRunDetached)
#include "tst_run_detached.moc"
