#pragma once
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>

class ApiClient;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
#include <QWebSocket>
class TerminalOutputBuffer;
class TerminalOutputView;

// An interactive shell over the exec stream: in a container, or with `hostShell` on the host of a
// server (the container id is then ignored). Shows the output through a TerminalOutputBuffer, sends
// typed lines, Ctrl+C and the size of its output area, and tells how the session ended. It never
// reconnects by itself; Reconnect starts a new session with an empty output.
//
// Output is put into the buffer a slice per frame (feeding it and bringing the view up to date take
// at most `frameBudgetMs` together), so a burst of megabytes never holds the UI thread: typing stays
// live while it drains.
class ContainerTerminalScreen : public QWidget {
    Q_OBJECT

public:
    // Time per frame for feeding the buffer and syncing the view with what was fed.
    static constexpr int frameBudgetMs = 5;
    // Output waiting beyond this is fed without waiting for later frames, so that a flood faster
    // than the screen can show holds bounded memory.
    static constexpr qsizetype backlogLimit = 16 * 1024 * 1024;

    ContainerTerminalScreen(ApiClient* client, QString serverId, QString containerId, QString displayName,
        bool hostShell, QWidget* parent = nullptr);
    ~ContainerTerminalScreen() override;

    QString serverId() const { return serverId_; }
    QString containerId() const { return containerId_; }
    QString displayName() const { return displayName_; }
    bool hostShell() const { return hostShell_; }

    // What the screen shows, for tests and looks.
    bool ended() const { return ended_; }
    std::optional<QString> statusText() const { return status_; }
    QString outputText() const;
    TerminalOutputView* outputView() const { return output_; }
    QLineEdit* inputField() const { return input_; }
    QWebSocket* socket() const { return socket_; }
    // The columns and rows for an output area of `area` logical pixels with the terminal font.
    static QSize terminalSize(const QSizeF& area, const QFont& font);

    // Starts a new session with an empty output.
    void reconnect();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectStream();
    void closeSocket();
    void onText(QWebSocket* socket, const QString& message);
    void onBinary(QWebSocket* socket, const QByteArray& message);
    void onError(QWebSocket* socket);
    void onClosed(QWebSocket* socket);
    bool isCurrent(const QWebSocket* socket) const;
    void send(const QByteArray& bytes, bool binary);
    void sendLine();
    void sendText(const QString& text);
    void sendCtrlC();
    void resizeTerminal();
    void scheduleRefresh(bool scroll);
    void refresh();
    // Feeds the buffer from the backlog for at most `budgetNs`; true when some is left.
    bool feed(qint64 budgetNs);
    void rebuild();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString displayName_;
    bool hostShell_;

    QPointer<QWebSocket> socket_;
    QUrl address_;
    // What was sent before the socket opened: it goes out once it is connected.
    QList<std::pair<QByteArray, bool>> pending_;
    std::unique_ptr<TerminalOutputBuffer> buffer_;
    // Output received and not yet in the buffer, in order; an entry without text and bytes ends the
    // byte input.
    struct Pending {
        QString text;
        QByteArray bytes;
        qsizetype at = 0;
    };
    std::deque<Pending> backlog_;
    qsizetype backlogSize_ = 0;
    // What syncing the view cost per unit of feeding time in recent frames: splits a frame's budget.
    double syncPerFeed_ = 1.0;
    bool ended_ = false;
    std::optional<QString> status_;
    std::optional<QSize> lastSize_;
    bool scrollPending_ = false;

    QLabel* title_;
    QPushButton* ctrlC_;
    QPushButton* reconnect_;
    QLabel* statusStrip_;
    TerminalOutputView* output_;
    QLineEdit* input_;
    QToolButton* sendButton_;
    QTimer* frame_;
};
