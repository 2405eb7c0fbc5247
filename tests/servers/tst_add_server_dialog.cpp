/*
 * Tests the add-server dialog against a fake control plane. The static installCommand and hint are
 * checked for each OS and runtime pair, and a real /bin/sh parses each command to show that any
 * token reaches the install script as a single argument. The other tests open the dialog, which
 * posts once to the enroll-token endpoint. They wait for the token, switch the OS and runtime
 * buttons, copy the command and look for the snack bar, and they also cover a refused token and a
 * reply that arrives after the dialog is deleted. Each test starts a fresh fake in init and tears
 * it down in cleanup.
 */
#include "api/api_client.h"
#include "features/servers/add_server_dialog.h"
#include "features/servers/copyable_command.h"
#include "screen_test.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include "test_main.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

namespace tst_add_server_dialog {

namespace {

const QString base = QStringLiteral(VORNICK_INSTALL_SCRIPT_BASE);

FakeJson token(const char* value, const char* expiresAt = "2025-03-04T17:05:09Z")
{
    // The default expiry has no fraction of a second; expiryKeepsItsMicroseconds passes one with
    // seven fraction digits.
    return {{"token", value}, {"expiresAt", expiresAt}, {"installHint", "Run it soon."}};
}

} // namespace

class TestAddServerDialog : public test::ScreenTest {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup() { tearDown(); }

    void commandAndHint_data()
    {
        QTest::addColumn<QString>("os");
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("hint");
        // The host stays a placeholder for the operator to fill in, and "tok" needs no quoting, so
        // it appears bare.
        const QString shell = " sh -s -- --server=<control-plane-host>:8443 --token=tok";
        QTest::newRow("Linux docker") << "Linux"
                                      << "docker"
                                      << "curl -fsSL " + base + "/install-agent.sh | sudo" + shell + " --runtime=docker"
                                      << "Run this on a Linux machine with Docker Engine installed and running. Builds "
                                         "are disabled until you add --allow-builds.";
        // Windows gets exactly the Linux command through sudo; only its hint differs.
        QTest::newRow("Windows docker") << "Windows"
                                        << "docker"
                                        << "curl -fsSL " + base + "/install-agent.sh | sudo" + shell
                + " --runtime=docker"
                                        << "Run this command inside an Ubuntu WSL2 distribution with Docker Engine and "
                                           "systemd enabled. It does not "
                                           "install Docker Engine.";
        // macOS uses its own script without sudo, so the pipe goes straight to sh.
        QTest::newRow("macOS docker")
            << "macOS"
            << "docker"
            << "curl -fsSL " + base + "/install-agent-macos.sh |" + shell + " --runtime=docker"
            << "Install Docker CLI and Colima, then run colima start. Run the command below in Terminal without sudo. "
               "Builds are disabled until you add --allow-builds.";
        QTest::newRow("macOS podman")
            << "macOS"
            << "podman"
            << "curl -fsSL " + base + "/install-agent-macos.sh |" + shell + " --runtime=podman"
            << "Install Podman, then run podman machine init and podman machine start. Run the command below without "
               "sudo. Add --allow-builds to enable image builds.";
        // One hint serves both the Linux and the Windows podman rows.
        const QString podmanLinux = "Install Podman on Linux (inside WSL2 for Windows) with systemd enabled. This "
                                    "command enables the rootful Podman socket. Add --allow-builds to enable image "
                                    "builds.";
        QTest::newRow("Linux podman") << "Linux"
                                      << "podman"
                                      << "curl -fsSL " + base + "/install-agent.sh | sudo" + shell + " --runtime=podman"
                                      << podmanLinux;
        QTest::newRow("Windows podman") << "Windows"
                                        << "podman"
                                        << "curl -fsSL " + base + "/install-agent.sh | sudo" + shell
                + " --runtime=podman" << podmanLinux;
    }
    void commandAndHint()
    {
        QFETCH(QString, os);
        QFETCH(QString, runtime);
        // QTEST compares the result with the column of that name in the current data row.
        QTEST(AddServerDialog::installCommand("tok", os, runtime), "command");
        QTEST(AddServerDialog::hint(os, runtime), "hint");
        QVERIFY(base.startsWith("https://"));
    }

    // Whatever the token holds, the shell that runs the command passes it to the install script as one
    // argument, unchanged, and runs nothing else.
    void installCommandQuotesTheToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("quoted");
        // Only the plain row may appear bare. Every other row must be quoted, including the empty
        // one, so the command never holds "--token=" directly followed by " --runtime=docker".
        QTest::newRow("plain") << "tok-1.A_b:c/d=+@," << false;
        QTest::newRow("command separator") << "x; echo injected" << true;
        QTest::newRow("substitution") << "$(echo injected)`echo injected`" << true;
        QTest::newRow("pipe and and") << "x | echo injected && echo injected" << true;
        QTest::newRow("single quotes") << "a'; echo injected; 'b" << true;
        QTest::newRow("variables, globs and tilde") << "$HOME * ~ \\ \"" << true;
        QTest::newRow("line break") << "a\necho injected" << true;
        QTest::newRow("empty") << "" << true;
    }
    void installCommandQuotesTheToken()
    {
        QFETCH(QString, token);
        QFETCH(bool, quoted);
        for (const QString& os : {QStringLiteral("Linux"), QStringLiteral("macOS"), QStringLiteral("Windows")}) {
            const QString command = AddServerDialog::installCommand(token, os, QStringLiteral("docker"));
            // A bare "--token=<token> --runtime=docker" must appear exactly when the row expects
            // no quoting.
            QCOMPARE(
                command.contains(QStringLiteral("--token=") + token + QStringLiteral(" --runtime=docker")), !quoted);
            // What follows "sh -s --" is what the script receives; the operator fills in the host.
            const QString arguments = command.mid(command.indexOf(QStringLiteral("sh -s -- ")) + 9)
                                          .replace(QStringLiteral("<control-plane-host>"), QStringLiteral("cp.test"));
            QProcess shell;
            // printf repeats its format once for each argument, so every word the shell splits out
            // is printed inside its own brackets. Exactly three bracket pairs, and no extra
            // output, show three arguments with nothing else run.
            shell.start(
                QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '[%s]' ") + arguments});
            QVERIFY(shell.waitForFinished(10000));
            QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
                QStringLiteral("[--server=cp.test:8443][--token=") + token + QStringLiteral("][--runtime=docker]"));
        }
    }

    void expiryKeepsItsMicroseconds()
    {
        // With seven fraction digits, the dialog shows milliseconds "000" followed by "250", which
        // keeps six digits and drops the seventh.
        fake->onJson("POST", "/api/servers/enroll-token", token("tok-1", "2025-03-04T17:05:09.0002509Z"));
        QWidget owner;
        owner.show();
        auto* dialog = new AddServerDialog(client, &owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QTRY_VERIFY(dialog->token());
        // The expected text is built in local time, so the check holds in any time zone.
        const QString expires
            = QDateTime(QDate(2025, 3, 4), QTime(17, 5, 9), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
        QVERIFY(test::showsText(dialog, "Token expires: " + expires + "250"));
    }

    void oneTokenServesEveryChoice()
    {
        fake->onJson("POST", "/api/servers/enroll-token", token("tok-1"));
        QWidget owner;
        owner.resize(800, 700);
        owner.show();
        auto* dialog = new AddServerDialog(client, &owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        QTRY_VERIFY(dialog->token());
        QVERIFY(test::showsText(dialog, "Choose the machine running your containers. The token is single-use."));
        QVERIFY(
            test::showsText(dialog, "Replace <control-plane-host> with the gRPC host reachable from this machine."));
        const QString expires
            = QDateTime(QDate(2025, 3, 4), QTime(17, 5, 9), Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
        QVERIFY(test::showsText(dialog, "Token expires: " + expires));
        // Linux with docker is the initial choice once the token arrives.
        QCOMPARE(dialog->command()->command(), AddServerDialog::installCommand("tok-1", "Linux", "docker"));

        // The runtime choice survives an OS change: after macOS and then Podman, going back to
        // Linux keeps podman.
        test::button(dialog, "macOS")->click();
        QCOMPARE(dialog->command()->command(), AddServerDialog::installCommand("tok-1", "macOS", "docker"));
        QCOMPARE(dialog->hintText(), AddServerDialog::hint("macOS", "docker"));
        test::button(dialog, "Podman")->click();
        QCOMPARE(dialog->command()->command(), AddServerDialog::installCommand("tok-1", "macOS", "podman"));
        test::button(dialog, "Linux")->click();
        QCOMPARE(dialog->command()->command(), AddServerDialog::installCommand("tok-1", "Linux", "podman"));
        // The OS buttons are exclusive, so checking Linux unchecks macOS.
        QVERIFY(test::button(dialog, "Linux")->isChecked());
        QVERIFY(!test::button(dialog, "macOS")->isChecked());

        // Takes the first button child of the command widget as the copy button.
        auto* copy = dialog->command()->findChild<QAbstractButton*>();
        QCOMPARE(copy->toolTip(), QString("Copy"));
        copy->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), dialog->command()->command());
        // On the window behind the dialog, not over the dialog's own text.
        QTRY_VERIFY(SnackBar::current(&owner));
        QCOMPARE(SnackBar::current(&owner)->text(), QString("Copied install command"));
        QVERIFY(!SnackBar::current(dialog));

        // Every switch reuses the one token, so only one POST is made, and it has an empty body.
        QCOMPARE(fake->countOf("POST", "/api/servers/enroll-token"), 1);
        QCOMPARE(fake->lastTo("POST", "/api/servers/enroll-token").body, QByteArray());
        // WA_DeleteOnClose deletes the dialog through deferred deletion after Close, so the test
        // waits for the QPointer to clear.
        QPointer<AddServerDialog> guard(dialog);
        test::button(dialog, "Close")->click();
        QTRY_VERIFY(!guard);
    }

    void aRefusedTokenShowsTheFailure()
    {
        // The plain-text body of the 500 reply appears in the message after "ApiException(500): ".
        fake->on("POST", "/api/servers/enroll-token", HttpResponse::text(500, "token store unavailable"));
        AddServerDialog dialog(client);
        dialog.show();
        QTRY_COMPARE(
            dialog.errorText(), QString("Failed to generate token: ApiException(500): token store unavailable"));
        QVERIFY(test::showsText(&dialog, dialog.errorText()));
        // Without a token, no OS choice is offered; only Close remains.
        QVERIFY(!test::button(&dialog, "Linux"));
        QVERIFY(test::button(&dialog, "Close"));
        QCOMPARE(fake->countOf("POST", "/api/servers/enroll-token"), 1);
    }

    void aReplyAfterClosingIsIgnored()
    {
        // defer holds the request open, so the test decides when the reply arrives.
        auto held = fake->defer("POST", "/api/servers/enroll-token");
        auto* dialog = new AddServerDialog(client);
        dialog->show();
        QTRY_VERIFY(held->pending());
        // The dialog is gone before the reply is released, so its handling must not reach the
        // deleted object.
        delete dialog;
        held->release(HttpResponse::json(200, token("late")));
        QVERIFY(!held->pending());
        // Runs any queued work from the late reply; a crash or a second POST would show up here.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QCOMPARE(fake->countOf("POST", "/api/servers/enroll-token"), 1);
    }
};

} // namespace tst_add_server_dialog

// Expands to the test entry point for this class.
VORNICK_TEST_MAIN(tst_add_server_dialog, TestAddServerDialog)
#include "tst_add_server_dialog.moc"
