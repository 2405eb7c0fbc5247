// Demo area: the live streams of containers and hosts. The log stream replays a range ("since",
// "until") or the recent lines, merges the containers named in "with", and follows live: the api
// container talks several lines a second with a burst of some 20,000 lines every minute, the
// crash-looping worker writes warnings, errors, exceptions and panics. The exec streams run a small
// line shell with a coloured prompt (help lists its commands).
#include "demo_fleet.h"

#include <QDateTime>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <functional>

namespace demo_streams {
namespace {

qint64 nowNanos()
{
    // Resolution is milliseconds scaled to nanoseconds, so the last six digits are always zero.
    return QDateTime::currentMSecsSinceEpoch() * 1000000LL;
}

bool isChatty(const FleetContainerState& c)
{
    // Only a container named "api" talks at the fast live pace and triggers bursts.
    return c.name == "api";
}

bool isCrashLooping(const FleetContainerState& c)
{
    return c.state == "restarting";
}

// The message a container logs at a moment; `n` picks among its usual lines.
std::string logMessage(const FleetContainerState& c, qint64 n)
{
    // A crash-looping container walks these lines in order as `n` grows, so warnings, errors, a
    // traceback and a panic keep coming back around.
    static const char* const crashLines[] = {"INFO  worker starting, prefetch=8",
        "WARN  queue amqp://queue:5672 not reachable, retrying in 1s", "ERROR connection refused: amqp://queue:5672",
        "Traceback (most recent call last):", "  File \"/app/worker/__main__.py\", line 42, in <module>",
        "ConnectionError exception: could not connect to broker after 3 attempts", "panic: worker exited with code 1",
        "WARN  restarting (attempt 7 of 10)"};
    static const char* const webLines[] = {"GET /healthz 200 0.4ms", "GET /api/orders 200 12.8ms",
        "POST /api/orders 201 31.2ms", "GET /static/app.js 304 0.2ms", "cache hit ratio 0.93", "worker heartbeat ok",
        "slow query took 812ms: SELECT * FROM orders WHERE status = 'open'", "GET /api/users/42 404 1.1ms",
        "connection from 10.0.3.17 accepted", "WARN request body larger than 1 MiB truncated",
        "GET /api/search?q=caf%C3%A9 200 8.1ms (café)"};
    if (isCrashLooping(c))
        return crashLines[std::size_t(n) % std::size(crashLines)];
    // Adding the name length offsets each container's pick, so two containers at the same `n`
    // usually log different lines.
    return webLines[std::size_t(n + qint64(c.name.size())) % std::size(webLines)];
}

DJson logLine(const FleetContainerState& c, qint64 nanos, qint64 n)
{
    // About one line in nine (n % 9 == 4) goes to stderr.
    return {{"timestampUnixNano", nanos}, {"containerId", c.id}, {"stream", n % 9 == 4 ? "stderr" : "stdout"},
        {"message", logMessage(c, n)}};
}

void sendChunk(QWebSocket* socket, const std::string& containerId, const DJson& lines)
{
    // Empty batches are not sent, so the client never gets a chunk without lines.
    if (!lines.empty())
        socket->sendTextMessage(QString::fromStdString(DJson{{"containerId", containerId}, {"lines", lines}}.dump()));
}

qint64 queryInstantNanos(const DemoCall& call, const char* key, qint64 fallback)
{
    const QDateTime t = QDateTime::fromString(call.request.queryValue(QString::fromLatin1(key)), Qt::ISODateWithMs);
    // A missing or unparsable value falls back to the given default.
    return t.isValid() ? t.toMSecsSinceEpoch() * 1000000LL : fallback;
}

void openLogStream(QWebSocket* socket, const DemoCall& call)
{
    const std::string sid = call.param("sid").toStdString();
    const std::string cid = call.param("cid").toStdString();
    const FleetContainerState* self = demoFleetContainer(sid, cid);
    if (!self) {
        // An unknown container gets one error message and a closed socket, with no lines.
        socket->sendTextMessage(QString::fromStdString(
            DJson{{"containerId", cid}, {"lines", DJson::array()}, {"error", "no such container"}}.dump()));
        socket->close();
        return;
    }
    // This container and the ones merged in, by id.
    auto ids = std::make_shared<QList<std::string>>(QList<std::string>{cid});
    for (const QString& id :
        call.request.queryValue(QStringLiteral("with")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (demoFleetContainer(sid, id.toStdString()) && !ids->contains(id.toStdString()))
            ids->append(id.toStdString());

    const qint64 now = nowNanos();
    const qint64 second = 1000000000LL;
    const bool hasSince = !call.request.queryValue(QStringLiteral("since")).isEmpty();
    const qint64 until = queryInstantNanos(call, "until", std::numeric_limits<qint64>::max());
    // Without "since", the history covers the last 140 s.
    const qint64 since = hasSince ? queryInstantNanos(call, "since", now - 140 * second) : now - 140 * second;

    // The history: one line per container every 7 s, at most 4,000 lines in chunks of 500.
    DJson lines = DJson::array();
    const qint64 end = std::min(until, now);
    // The step keeps the history to about 4,000 time points, but never closer than 7 s. For
    // example, a 1 h range gives 0.9 s, raised to 7 s; a 24 h range gives 86,400 / 4,000 = 21.6 s.
    const qint64 step = std::max<qint64>(7 * second, (end - since) / 4000);
    for (qint64 t = since; t <= end; t += step) {
        for (const std::string& id : *ids) {
            const FleetContainerState* c = demoFleetContainer(sid, id);
            // A container gets no lines from before its creation time.
            if (c && t / second >= c->createdUnix)
                lines.push_back(logLine(*c, t, t / step));
        }
        // The size is checked after each time point, so a chunk can exceed 500 by up to one fewer
        // than the number of merged containers.
        if (lines.size() >= 500) {
            sendChunk(socket, cid, lines);
            lines = DJson::array();
        }
    }
    sendChunk(socket, cid, lines);
    // A range that ends in the past is replay only: history, a done message, then close.
    if (until <= now) {
        socket->sendTextMessage(
            QString::fromStdString(DJson{{"containerId", cid}, {"lines", DJson::array()}, {"done", true}}.dump()));
        socket->close();
        return;
    }

    // Live: a tick every 250 ms; each container writes at its own pace.
    auto* timer = new QTimer(socket);
    // The tick counter is shared with the timer lambda, so it counts ticks since this stream
    // opened. Each tick is 250 ms.
    auto tick = std::make_shared<qint64>(0);
    QPointer<QWebSocket> guard(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, sid, cid, ids, tick, until, timer] {
        const qint64 n = ++*tick;
        const qint64 at = nowNanos();
        // When `until` lies in the future, the live part ends with a done message once it passes.
        if (at > until) {
            timer->stop();
            socket->sendTextMessage(
                QString::fromStdString(DJson{{"containerId", cid}, {"lines", DJson::array()}, {"done", true}}.dump()));
            socket->close();
            return;
        }
        DJson lines = DJson::array();
        bool burst = false;
        for (const std::string& id : *ids) {
            const FleetContainerState* c = demoFleetContainer(sid, id);
            if (!c)
                continue;
            if (isChatty(*c) && c->state == "running") {
                // A running api container writes 1 to 3 lines per tick, 1 µs apart, which is
                // roughly 8 lines a second.
                for (qint64 k = 0; k < 1 + (n % 3); ++k)
                    lines.push_back(logLine(*c, at + k * 1000, n * 3 + k));
                // A burst every minute, the first 20 s after opening.
                burst = burst || n % 240 == 80;
            } else if (isCrashLooping(*c)) {
                // A crash-looping container writes every third tick (0.75 s); any other running
                // container writes every eighth (2 s). Stopped containers stay quiet.
                if (n % 3 == 0)
                    lines.push_back(logLine(*c, at, n / 3));
            } else if (c->state == "running" && n % 8 == 0) {
                lines.push_back(logLine(*c, at, n / 8));
            }
        }
        sendChunk(socket, cid, lines);
        if (!burst)
            return;
        // Some 20,000 lines of a replayed queue, in chunks of 500 a few milliseconds apart.
        const FleetContainerState* chatty = nullptr;
        // A burst is set only when a chatty container was seen in this tick, so this search finds
        // one.
        for (const std::string& id : *ids)
            if (const FleetContainerState* c = demoFleetContainer(sid, id); c && isChatty(*c))
                chatty = c;
        const std::string chattyId = chatty->id;
        const std::string chattyName = chatty->name;
        // The burst is 40 parts of 500 lines, 20,000 in all, fired 5 ms apart. Each part looks the
        // container up again and skips itself if the container has gone.
        for (int part = 0; part < 40; ++part) {
            QTimer::singleShot(5 * part, socket, [socket, cid, sid, chattyId, part] {
                const FleetContainerState* c = demoFleetContainer(sid, chattyId);
                if (!c)
                    return;
                DJson burstLines = DJson::array();
                const qint64 base = nowNanos();
                for (int i = 0; i < 500; ++i) {
                    const int k = part * 500 + i;
                    burstLines.push_back({{"timestampUnixNano", base + i}, {"containerId", c->id}, {"stream", "stdout"},
                        {"message",
                            "replay order " + std::to_string(100000 + k) + " processed in " + std::to_string(3 + k % 40)
                                + "ms" + (k % 997 == 0 ? " WARN retried once" : "")}});
                }
                sendChunk(socket, cid, burstLines);
            });
        }
    });
    timer->start(250);
}

// ---- the line shell of the exec streams

const char* const bold = "\x1b[1m";
const char* const reset = "\x1b[0m";

// The shell is a child of the socket, so it is destroyed with it.
class DemoShell : public QObject {
public:
    DemoShell(QWebSocket* socket, std::string user, std::string host, std::string cwd)
        : QObject(socket)
        , socket_(socket)
        , user_(std::move(user))
        , host_(std::move(host))
        , cwd_(std::move(cwd))
    {
        connect(socket, &QWebSocket::binaryMessageReceived, this, &DemoShell::input);
        connect(socket, &QWebSocket::textMessageReceived, this, &DemoShell::text);
        out(std::string("Welcome to the Vornick demo shell on ") + host_ + " — type " + bold + "help" + reset
            + ".\r\nGrüße ✓ (this line reaches you in two binary frames, split inside a character)\r\n");
        prompt();
    }

private:
    // Output as binary UTF-8; text with a multi-byte character is split inside it, as a real
    // pty read may do.
    void out(const std::string& s)
    {
        const QByteArray bytes = QByteArray::fromStdString(s);
        qsizetype cut = -1;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (static_cast<unsigned char>(bytes[i]) >= 0xC0) {
                cut = i + 1;
                break;
            }
        if (cut > 0) {
            socket_->sendBinaryMessage(bytes.left(cut));
            socket_->sendBinaryMessage(bytes.mid(cut));
        } else {
            socket_->sendBinaryMessage(bytes);
        }
    }

    void prompt()
    {
        out(std::string("\x1b[1;32m") + user_ + "@" + host_ + reset + ":\x1b[1;34m" + cwd_ + reset
            + (user_ == "root" ? "# " : "$ "));
    }

    void text(const QString& message)
    {
        // Text frames carry only "resize:" messages, whose value is stored for the size command.
        // Any other text is ignored.
        if (message.startsWith(QLatin1String("resize:"))) {
            size_ = message.mid(7).toStdString();
            out("\r\n\x1b[2m[terminal size " + size_ + "]\x1b[0m\r\n");
            prompt();
        }
    }

    void input(const QByteArray& bytes)
    {
        for (char ch : bytes) {
            // Ctrl-C (0x03) drops the typed line, stops a running progress bar, sets exit code 130
            // and shows a new prompt.
            if (ch == 0x03) {
                line_.clear();
                if (progress_)
                    progress_->stop();
                out("^C\r\n");
                lastExit_ = 130;
                prompt();
            } else if (ch == '\n') {
                const std::string line = line_;
                line_.clear();
                out(line + "\r\n");
                // A trailing carriage return from a "\r\n" ending is part of line_ but is removed
                // by trimmed() before the command runs.
                run(QString::fromStdString(line).trimmed());
            } else {
                line_ += ch;
            }
        }
    }

    void run(const QString& line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString cmd = words.value(0);
        // Each command starts with exit code 0. Only an unknown command sets it to 127 here.
        lastExit_ = 0;
        if (cmd.isEmpty()) {
        } else if (cmd == QLatin1String("help")) {
            out("commands: ls, pwd, echo TEXT, size, progress, flood (about 1 MB at once), exit [CODE]\r\n");
        } else if (cmd == QLatin1String("ls")) {
            out("\x1b[1;34mbin\x1b[0m  \x1b[1;34metc\x1b[0m  \x1b[1;34mlogs\x1b[0m  README.md  "
                "\x1b[1;32mstart.sh\x1b[0m  config.yaml  données.csv\r\n");
        } else if (cmd == QLatin1String("pwd")) {
            out(cwd_ + "\r\n");
        } else if (cmd == QLatin1String("echo")) {
            QString rest = line.mid(4).trimmed();
            // $? takes the code stored when the previous command finished.
            rest.replace(QLatin1String("$?"), QString::number(previousExit_));
            out(rest.toStdString() + "\r\n");
        } else if (cmd == QLatin1String("size")) {
            out((size_.empty() ? std::string("80x24") : size_) + "\r\n");
        } else if (cmd == QLatin1String("exit")) {
            bool ok = false;
            const int code = words.value(1).toInt(&ok);
            // A missing or non-numeric code exits with 0. The socket closes without a prompt.
            socket_->sendTextMessage(QString::fromStdString(DJson{{"done", true}, {"exitCode", ok ? code : 0}}.dump()));
            socket_->close();
            return;
        } else if (cmd == QLatin1String("progress")) {
            runProgress();
            // No prompt is shown here; the progress timer prints it when the bar completes.
            return;
        } else if (cmd == QLatin1String("flood")) {
            std::string all;
            for (int i = 0; all.size() < 1024 * 1024; ++i)
                all += "\x1b[36m" + std::to_string(i) + "\x1b[0m\tflood line with some text to fill the terminal, "
                    + (i % 50 == 0 ? "\x1b[31mred\x1b[0m" : std::string("plain")) + " — ✓\r\n";
            // The flood goes out as one binary frame of at least 1 MiB and bypasses out(), so it
            // is not split.
            socket_->sendBinaryMessage(QByteArray::fromStdString(all));
        } else {
            out("sh: " + cmd.toStdString() + ": not found\r\n");
            lastExit_ = 127;
        }
        previousExit_ = lastExit_;
        prompt();
    }

    void runProgress()
    {
        if (!progress_) {
            // The timer is created once and reused; each run starts again from step 0.
            progress_ = new QTimer(this);
            connect(progress_, &QTimer::timeout, this, [this] {
                ++step_;
                const int done = step_ * 5;
                // "\r" redraws the bar in place. At step 7, for example, it shows 7 '#', 13 spaces
                // and "35%".
                out("\r[" + std::string(std::size_t(step_), '#') + std::string(std::size_t(20 - step_), ' ') + "] "
                    + std::to_string(done) + "%");
                // After 20 steps of 100 ms (2 s) the bar stops at 100%, and the prompt returns.
                if (step_ == 20) {
                    progress_->stop();
                    out("\r\n");
                    prompt();
                }
            });
        }
        step_ = 0;
        progress_->start(100);
    }

    QWebSocket* socket_;
    std::string user_;
    std::string host_;
    std::string cwd_;
    std::string line_;
    std::string size_;
    int lastExit_ = 0;
    int previousExit_ = 0;
    QTimer* progress_ = nullptr;
    int step_ = 0;
};

void endAtOnce(QWebSocket* socket, const std::string& error)
{
    // A refused exec ends at once with exit code 1 and the reason.
    socket->sendTextMessage(QString::fromStdString(DJson{{"done", true}, {"error", error}, {"exitCode", 1}}.dump()));
    socket->close();
}

void setUp(DemoRouter& r)
{
    r.socket("/api/servers/{sid}/containers/{cid}/logs/stream", openLogStream);

    r.socket("/api/servers/{sid}/containers/{cid}/exec", [](QWebSocket* socket, const DemoCall& call) {
        const FleetContainerState* c
            = demoFleetContainer(call.param("sid").toStdString(), call.param("cid").toStdString());
        if (!c)
            return endAtOnce(socket, "no such container");
        if (c->state != "running")
            return endAtOnce(socket, "container " + c->name + " is not running");
        // The container shell runs as root in /app, and its host name is the first 12 characters
        // of the container id.
        new DemoShell(socket, "root", c->id.substr(0, 12), "/app");
    });

    r.socket("/api/servers/{sid}/exec", [](QWebSocket* socket, const DemoCall& call) {
        const std::string sid = call.param("sid").toStdString();
        std::string name = demoFleetServerName(sid);
        // The test compares the "srv-" prefix at position 0. For example, "srv-edge-01" becomes
        // host "edge-01" when the fleet has no name for it.
        if (name.empty() && sid.rfind("srv-", 0) == 0)
            name = sid.substr(4);
        if (name.empty())
            return endAtOnce(socket, "no such server");
        new DemoShell(socket, "ops", name, "~");
    });
}

DemoArea area("streams", setUp);

} // namespace
} // namespace demo_streams
