/*
 * Runs one interactive exec session over a web socket and shows its output. The constructor builds
 * the header (title, ^C, Reconnect), the status strip, the output view and the input row, then
 * opens the first connection through connectStream. Incoming text and binary messages are appended
 * to `backlog_` with their size counted in `backlogSize_`. scheduleRefresh starts the single-shot
 * frame timer, and refresh feeds a time-limited slice into the buffer, syncs the view, restarts
 * the timer while output is left and scrolls to the end. Input goes through send, which holds it
 * in `pending_` until the socket is connected. Every socket handler first checks isCurrent, so
 * signals from a replaced socket change nothing, and `ended_` with `status_` decide what rebuild
 * shows.
 */
#include "features/containers/container_terminal_screen.h"

#include "api/api_client.h"
#include "features/containers/socket_error_text.h"
#include "features/containers/status_strip.h"
#include "features/containers/terminal_output_buffer.h"
#include "features/containers/terminal_output_view.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebSocket>
#include <algorithm>
#include <cmath>

namespace container_terminal_screen {

// One frame: output arriving faster than this is drawn together.
constexpr int frameMs = 16;
// Output is fed in pieces of this many code units or bytes, the budget checked between them.
constexpr qsizetype feedPiece = 8192;

// The exit code as the end message carries it: a text as it is, any other value as JSON, and
// "null" when there is none.
QString exitCodeText(const Json& done)
{
    const auto it = done.find("exitCode");
    if (it == done.end() || it->is_null())
        return QStringLiteral("null");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // A number 137 gives "137" and true gives "true"; strings are read with get above because
    // dump() would wrap them in quotes.
    return QString::fromStdString(it->dump());
}

} // namespace container_terminal_screen

// `buffer_` is created before any widget exists, so feed and sync always have a buffer, even for
// output that arrives during construction.
ContainerTerminalScreen::ContainerTerminalScreen(
    ApiClient* client, QString serverId, QString containerId, QString displayName, bool hostShell, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , displayName_(std::move(displayName))
    , hostShell_(hostShell)
    , buffer_(std::make_unique<TerminalOutputBuffer>())
{
    const ColorScheme& colors = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QFrame(this);
    AppTheme::setRole(header, "surfaceLow");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 4, 8, 4);
    title_ = AppText::label((hostShell_ ? QStringLiteral("Host shell — ") : QStringLiteral("exec — ")) + displayName_,
        AppText::mono(13).withColor(colors.onSurface), header);
    // A display name containing angle brackets is shown as written, not read as rich text.
    title_->setTextFormat(Qt::PlainText);
    headerRow->addWidget(title_, 1);
    ctrlC_ = new QPushButton(QStringLiteral("^C"), header);
    ctrlC_->setObjectName(QStringLiteral("terminalCtrlC"));
    AppTheme::setRole(ctrlC_, "text");
    QFont bold = ctrlC_->font();
    bold.setBold(true);
    ctrlC_->setFont(bold);
    ctrlC_->setToolTip(QStringLiteral("Send Ctrl+C"));
    connect(ctrlC_, &QPushButton::clicked, this, &ContainerTerminalScreen::sendCtrlC);
    headerRow->addWidget(ctrlC_);
    reconnect_ = new QPushButton(
        AppIcons::icon(AppIcons::Ref("refresh"), colors.primary), QStringLiteral("Reconnect"), header);
    AppTheme::setRole(reconnect_, "text");
    connect(reconnect_, &QPushButton::clicked, this, &ContainerTerminalScreen::reconnect);
    headerRow->addWidget(reconnect_);
    layout->addWidget(header);

    statusStrip_ = makeStatusStrip(this);
    statusStrip_->setObjectName(QStringLiteral("terminalStatus"));
    layout->addWidget(statusStrip_);

    output_ = new TerminalOutputView(this);
    output_->setObjectName(QStringLiteral("terminalOutput"));
    // The screen watches the view's resize events (see eventFilter), so each new size of the
    // output area is sent to the shell.
    output_->installEventFilter(this);
    layout->addWidget(output_, 1);

    auto* inputRow = new QHBoxLayout;
    inputRow->setContentsMargins(8, 8, 8, 8);
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("terminalInput"));
    input_->setFont(AppText::mono(13).font);
    input_->setPlaceholderText(QStringLiteral("Type a command and press Enter"));
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        // Enter sends only while the session is live.
        if (!ended_)
            sendLine();
    });
    inputRow->addWidget(input_, 1);
    sendButton_ = new QToolButton(this);
    sendButton_->setObjectName(QStringLiteral("terminalSend"));
    sendButton_->setIcon(AppIcons::icon(AppIcons::Ref("send"), colors.primary));
    sendButton_->setIconSize(QSize(20, 20));
    sendButton_->setToolTip(QStringLiteral("Send"));
    sendButton_->setFocusPolicy(Qt::StrongFocus);
    connect(sendButton_, &QToolButton::clicked, this, &ContainerTerminalScreen::sendLine);
    inputRow->addWidget(sendButton_);
    layout->addLayout(inputRow);

    frame_ = new QTimer(this);
    // Single shot and started only when idle (see scheduleRefresh), so all output arriving within
    // 16 ms of the first message is drawn by one refresh.
    frame_->setSingleShot(true);
    frame_->setInterval(container_terminal_screen::frameMs);
    connect(frame_, &QTimer::timeout, this, &ContainerTerminalScreen::refresh);

    // Focusing the screen puts the cursor in the input line.
    setFocusProxy(input_);
    input_->setFocus();
    // With `ended_` false this shows ^C, hides Reconnect, leaves the status strip empty and
    // enables input before the first connection starts.
    rebuild();
    connectStream();
}

ContainerTerminalScreen::~ContainerTerminalScreen()
{
    // Input still waiting for the connection is dropped along with the socket.
    closeSocket();
}

QString ContainerTerminalScreen::outputText() const
{
    return output_->toPlainText();
}

bool ContainerTerminalScreen::isCurrent(const QWebSocket* socket) const
{
    return socket && socket == socket_.data();
}

void ContainerTerminalScreen::closeSocket()
{
    // Input queued for the old connection is dropped and never sent on the next one.
    pending_.clear();
    retireSocket(socket_, this);
}

void ContainerTerminalScreen::connectStream()
{
    // Forgetting the last size makes the next resizeTerminal send it even when unchanged, since
    // the new connection has not received it yet.
    lastSize_.reset();
    closeSocket();
    // The address is kept for the error text that onError builds.
    address_ = hostShell_ ? client_->hostExecUri(serverId_) : client_->containerExecUri(serverId_, containerId_);
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    // Connected before the socket opens: a frame may arrive while it does. Each handler is bound to
    // its socket and acts only while that is the current one.
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (!isCurrent(socket))
            return;
        // pending_ is emptied before the loop, so a send that queues again appends to a fresh list
        // instead of the one being iterated.
        const auto queued = std::exchange(pending_, {});
        for (const auto& [bytes, binary] : queued)
            send(bytes, binary);
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString& message) { onText(socket, message); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
        [this, socket](const QByteArray& message) { onBinary(socket, message); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) { onError(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onClosed(socket); });
    socket->open(address_);
    // The size of an area laid out already goes out as soon as this connection can take it.
    if (output_->isVisible()) {
        QTimer::singleShot(0, this, [this] {
            // The first layout of a connection sends its size, also when nothing resizes.
            resizeTerminal();
        });
    }
}

void ContainerTerminalScreen::onText(QWebSocket* socket, const QString& message)
{
    if (!isCurrent(socket))
        return;
    // An end message is a JSON object whose "done" is true; anything else is output.
    const QString head = message.left(64).trimmed();
    // Parsing is attempted only when the first 64 characters, trimmed, begin with '{'; parsing
    // with exceptions off turns invalid JSON such as "{oops" into a value that is not an object,
    // so it is shown as output.
    const auto parsed = head.startsWith(QLatin1Char('{')) ? Json::parse(message.toStdString(), nullptr, false) : Json();
    if (parsed.is_object()) {
        const auto done = parsed.find("done");
        if (done != parsed.end() && done->is_boolean() && done->get<bool>()) {
            // The empty entry marks the end of input; feed calls finish() on the buffer only after
            // everything queued before it.
            backlog_.push_back({});
            ended_ = true;
            const auto error = parsed.find("error");
            if (error != parsed.end() && error->is_string() && !error->get<std::string>().empty())
                status_ = QStringLiteral("Session ended: ") + QString::fromStdString(error->get<std::string>());
            else
                status_ = QStringLiteral("Session ended (exit code ") + container_terminal_screen::exitCodeText(parsed)
                    + QStringLiteral(")");
            rebuild();
            // An end message asks for no scroll of its own, but a scroll already pending is kept.
            scheduleRefresh(false);
            return;
        }
    }
    // An empty message adds nothing to the backlog or its size.
    if (message.isEmpty())
        return;
    backlog_.push_back({message, {}, 0});
    // backlogSize_ counts UTF-16 code units for text and bytes for binary messages; feed subtracts
    // in the same units.
    backlogSize_ += message.size();
    scheduleRefresh(true);
}

void ContainerTerminalScreen::onBinary(QWebSocket* socket, const QByteArray& message)
{
    if (!isCurrent(socket))
        return;
    if (message.isEmpty())
        return;
    backlog_.push_back({{}, message, 0});
    backlogSize_ += message.size();
    scheduleRefresh(true);
}

void ContainerTerminalScreen::onError(QWebSocket* socket)
{
    if (!isCurrent(socket))
        return;
    // Setting `ended_` here makes the socket's later disconnected signal return early in onClosed,
    // so the error text stays in the status.
    ended_ = true;
    status_ = QStringLiteral("Disconnected: ") + socketErrorText(socket, address_);
    rebuild();
}

void ContainerTerminalScreen::onClosed(QWebSocket* socket)
{
    // A session already ended by an end message or an error keeps that status when the socket
    // closes.
    if (!isCurrent(socket) || ended_)
        return;
    backlog_.push_back({});
    ended_ = true;
    status_ = QStringLiteral("Connection closed");
    rebuild();
    scheduleRefresh(false);
}

void ContainerTerminalScreen::send(const QByteArray& bytes, bool binary)
{
    if (!socket_)
        return;
    // While the socket is still connecting, messages wait in `pending_` and go out in order from
    // the connected handler.
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        pending_.append({bytes, binary});
        return;
    }
    if (binary)
        socket_->sendBinaryMessage(bytes);
    else
        socket_->sendTextMessage(QString::fromUtf8(bytes));
}

void ContainerTerminalScreen::sendText(const QString& text)
{
    if (!socket_)
        return;
    // Typed input and Ctrl+C go as binary UTF-8; only the resize command goes as a text message.
    send(text.toUtf8(), true);
}

void ContainerTerminalScreen::sendLine()
{
    const QString text = input_->text();
    input_->clear();
    sendText(text + QLatin1Char('\n'));
    input_->setFocus();
}

void ContainerTerminalScreen::sendCtrlC()
{
    // 0x03 is the control character a terminal produces for Ctrl+C.
    sendText(QString(QChar(0x03)));
}

QSize ContainerTerminalScreen::terminalSize(const QSizeF& area, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The width of 'M' serves as the cell width of the monospace font.
    const qreal cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const qreal lineHeight = metrics.height();
    const qreal pad = 2 * TerminalOutputView::padding;
    const auto fit = [pad](qreal length, qreal cell, int least) {
        // For example, a pad of 16 and a cell 8 wide turn a width of 820 into floor(804 / 8) = 100
        // columns; a zero-size cell gives a non-finite result, which falls back to the minimum,
        // and every result is clamped between the minimum (10 columns, 2 rows) and 65535.
        const qreal n = std::floor((length - pad) / cell);
        return int(std::clamp<qreal>(std::isfinite(n) ? n : least, least, 65535));
    };
    return {fit(area.width(), cellWidth, 10), fit(area.height(), lineHeight, 2)};
}

void ContainerTerminalScreen::resizeTerminal()
{
    const QSize area = output_->size();
    // A hidden or not yet laid out area sends nothing and leaves lastSize_ unchanged, so its first
    // real size still goes out.
    if (area.isEmpty())
        return;
    const QSize size = terminalSize(area, output_->font());
    // Resizes that keep the same number of columns and rows send nothing.
    if (lastSize_ == size)
        return;
    lastSize_ = size;
    // Sent after this frame, and only on the connection it was computed for.
    QTimer::singleShot(0, this, [this, size, socket = socket_.data()] {
        // A reconnect or an ended session before this runs discards the size.
        if (ended_ || !socket_ || socket_ != socket)
            return;
        // For example, "resize:120x40" for 120 columns and 40 rows.
        send(QStringLiteral("resize:%1x%2").arg(size.width()).arg(size.height()).toUtf8(), false);
    });
}

bool ContainerTerminalScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == output_ && event->type() == QEvent::Resize)
        resizeTerminal();
    // The event is not consumed, so the view still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ContainerTerminalScreen::reconnect()
{
    ended_ = false;
    status_.reset();
    // A fresh buffer, an empty backlog and a stopped frame timer ensure that nothing from the old
    // session is fed into the new output.
    buffer_ = std::make_unique<TerminalOutputBuffer>();
    backlog_.clear();
    backlogSize_ = 0;
    output_->clearOutput();
    frame_->stop();
    scrollPending_ = false;
    rebuild();
    connectStream();
    input_->setFocus();
}

void ContainerTerminalScreen::scheduleRefresh(bool scroll)
{
    // A request to scroll is kept until a refresh takes it.
    scrollPending_ = scrollPending_ || scroll;
    // A running timer is not restarted, so later messages never delay the frame that the first one
    // started.
    if (!frame_->isActive())
        frame_->start();
}

bool ContainerTerminalScreen::feed(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    while (!backlog_.empty()) {
        // The budget stops feeding only when at most backlogLimit is waiting; for example, with 20
        // MiB queued this frame keeps feeding past its budget until about 16 MiB remain.
        if (clock.nsecsElapsed() >= budgetNs && backlogSize_ <= backlogLimit)
            return true;
        Pending& next = backlog_.front();
        if (!next.bytes.isEmpty()) {
            const qsizetype n = std::min(container_terminal_screen::feedPiece, next.bytes.size() - next.at);
            // A message that fits in one piece is passed whole, without the copy that mid makes.
            buffer_->addBytes(next.at == 0 && n == next.bytes.size() ? next.bytes : next.bytes.mid(next.at, n));
            next.at += n;
            backlogSize_ -= n;
            if (next.at < next.bytes.size())
                continue;
        } else if (!next.text.isEmpty()) {
            qsizetype n = std::min(container_terminal_screen::feedPiece, next.text.size() - next.at);
            // A surrogate pair stays in one piece.
            if (next.at + n < next.text.size() && next.text[next.at + n - 1].isHighSurrogate())
                ++n;
            buffer_->write(next.at == 0 && n == next.text.size() ? next.text : next.text.mid(next.at, n));
            next.at += n;
            backlogSize_ -= n;
            if (next.at < next.text.size())
                continue;
        } else {
            // The end marker reached in order closes the buffer's input.
            buffer_->finish();
        }
        backlog_.pop_front();
    }
    return false;
}

void ContainerTerminalScreen::refresh()
{
    // The sync costs in proportion to what was fed: the feed gets the share of the budget that
    // leaves room for it.
    const qint64 budgetNs = qint64(double(frameBudgetMs) * 1e6 / (1 + syncPerFeed_));
    QElapsedTimer clock;
    clock.start();
    const bool more = feed(budgetNs);
    const qint64 fedNs = clock.nsecsElapsed();
    output_->sync(*buffer_);
    const qint64 syncedNs = clock.nsecsElapsed() - fedNs;
    // Only frames that fed for more than 0.2 ms update the running average, which halves the old
    // estimate each time; clamping to 0.1–20 keeps the feed's share between about 0.24 ms and 4.5
    // ms.
    if (fedNs > 200 * 1000)
        syncPerFeed_ = std::clamp(0.5 * syncPerFeed_ + 0.5 * double(syncedNs) / double(fedNs), 0.1, 20.0);
    // While a burst drains, each frame follows its end.
    const bool scroll = scrollPending_;
    // While output remains, the scroll request carries over to the next frame, so each frame of a
    // burst jumps to its end; once drained it is cleared.
    scrollPending_ = more && scrollPending_;
    if (more)
        frame_->start();
    if (!scroll)
        return;
    // After the new text is laid out, when the area is on screen: jump to its end.
    QTimer::singleShot(0, this, [this] {
        if (output_->isVisible())
            output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
    });
}

void ContainerTerminalScreen::rebuild()
{
    // What the controls show depends on `ended_` and `status_` alone, so every change to either is
    // followed by a call here.
    ctrlC_->setVisible(!ended_);
    reconnect_->setVisible(ended_);
    setStatusStrip(statusStrip_, status_);
    input_->setEnabled(!ended_);
    sendButton_->setEnabled(!ended_);
}
