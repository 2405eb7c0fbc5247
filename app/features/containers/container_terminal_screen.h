#pragma once
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>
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
class ContainerTerminalScreen : public QWidget {
    Q_OBJECT

public:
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
