// The demo control plane: a seeded, stateful stand-in for the real one, so the
// panel can be tried end to end. Listens on 127.0.0.1:8080 unless --port is given.
#include "demo_control_plane.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

// Options reach the server in two ways: the fleet size and the login rule go through environment
// variables, and the delay range goes through the constructor. A bad fleet size or a failed listen
// ends the program with status 2 before the event loop starts.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vornick demo control plane"));
    parser.addHelpOption();
    QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"), QStringLiteral("8080"));
    QCommandLineOption requireLogin(
        QStringLiteral("require-login"), QStringLiteral("Refuse local sessions; sign in with the printed account."));
    QCommandLineOption largeFleet(QStringLiteral("large-fleet"),
        QStringLiteral("Grow the container fleet to N containers over ten servers (5,000 when N is left out)."),
        QStringLiteral("N"));
    QCommandLineOption answerDelay(QStringLiteral("answer-delay"),
        QStringLiteral("Answer each request MS milliseconds late (MIN-MAX: somewhere between), as a control plane "
                       "that asks its servers first does."),
        QStringLiteral("MS"));
    parser.addOption(portOption);
    parser.addOption(requireLogin);
    parser.addOption(largeFleet);
    parser.addOption(answerDelay);
    // A bare --large-fleet means the usual 5,000; the parser itself only knows options that always or never
    // take a value.
    QStringList arguments = app.arguments();
    for (QString& argument : arguments)
        if (argument == QLatin1String("--large-fleet"))
            argument = QStringLiteral("--large-fleet=5000");
    parser.process(arguments);
    if (parser.isSet(largeFleet)) {
        bool ok = false;
        const int size = parser.value(largeFleet).toInt(&ok);
        // Zero, negative numbers and text that is not a plain integer are refused here. A value
        // written as "5,000" is also refused, because toInt does not accept the comma.
        if (!ok || size < 1) {
            std::fprintf(stderr, "demo control plane: --large-fleet takes a positive number of containers\n");
            return 2;
        }
        qputenv("VORNICK_DEMO_LARGE_FLEET", QByteArray::number(size));
    }
    // Both "1" and "0" are written, so a value inherited from the parent environment never
    // survives.
    qputenv("VORNICK_DEMO_REQUIRE_LOGIN", parser.isSet(requireLogin) ? "1" : "0");

    // For example, "200-500" gives 200 and 500, and a bare "300" gives 300 for both ends. With no
    // option, the empty value reads as 0 for both. "500-200" gives 500 for both, because std::max
    // keeps the maximum from falling below the minimum.
    const QStringList delay = parser.value(answerDelay).split(QLatin1Char('-'));
    const int minDelay = delay.front().toInt();
    const int maxDelay = std::max(minDelay, delay.back().toInt());

    DemoControlPlane server(minDelay, maxDelay);
    const quint16 port = quint16(parser.value(portOption).toUInt());
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(
            stderr, "demo control plane: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.errorString()));
        return 2;
    }
    std::printf("%s", qPrintable(DemoControlPlane::accountsText()));
    std::printf("demo control plane listening on http://127.0.0.1:%u\n", server.port());
    // stdout is flushed so that a parent process reading through a pipe sees the accounts and
    // address at once.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
