#pragma once
#include "models/container.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <optional>

class ApiClient;
class LogPane;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
#include <QWebSocket>

// The "Logs" tab of a container: the container's log followed live (the most recent 5,000 lines),
// filtered by plain text or a regular expression, coloured by a severity guess, limited to a time
// range, merged with the other containers of its deployment, fetched whole for reading, and, when
// the control plane has an AI service, analysed. The stream is opened once and never reopens by
// itself; picking or clearing a range and combining containers reopen it.
class ContainerLogsScreen : public QWidget {
    Q_OBJECT

public:
    ContainerLogsScreen(ApiClient* client, QString serverId, QString containerId, QString displayName,
        std::optional<QString> deploymentId, QWidget* parent = nullptr);
    ~ContainerLogsScreen() override;

    // What the screen shows, for tests and looks.
    LogPane* pane() const { return pane_; }
    QLineEdit* searchField() const { return search_; }
    std::optional<QString> statusText() const { return status_; }
    std::optional<QDateTime> rangeStart() const { return rangeStart_; }
    std::optional<QDateTime> rangeEnd() const { return rangeEnd_; }
    QStringList combined() const { return combined_; }
    std::optional<bool> aiAvailable() const { return ai_; }
    const std::optional<LogAnalysis>& analysis() const { return analysis_; }
    QWebSocket* socket() const { return socket_; }

private:
    void connectStream();
    void closeSocket();
    void onMessage(QWebSocket* socket, const QString& message);
    void rebuild();
    void rebuildAnalysis();
    QCoro::Task<void> loadAiStatus();
    QCoro::Task<void> pickRange();
    void clearRange();
    QCoro::Task<void> pickCombine();
    QCoro::Task<void> download();
    QCoro::Task<void> analyze();

    ApiClient* client_;
    QString serverId_;
    QString containerId_;
    QString displayName_;
    std::optional<QString> deploymentId_;

    QPointer<QWebSocket> socket_;
    QUrl address_;
    std::optional<QString> status_;
    bool regex_ = false;
    QStringList combined_; // in the order chosen, no repeats
    bool combinedAtConnect_ = false;
    std::optional<QDateTime> rangeStart_;
    std::optional<QDateTime> rangeEnd_;
    std::optional<bool> ai_;
    bool analysing_ = false;
    std::optional<LogAnalysis> analysis_;

    QLineEdit* search_;
    QToolButton* regexButton_;
    QToolButton* rangeButton_;
    QToolButton* clearRangeButton_;
    QToolButton* combineButton_;
    QToolButton* downloadButton_;
    QToolButton* aiButton_;
    QLabel* statusStrip_;
    QVBoxLayout* analysisSlot_;
    QWidget* analysisPanel_ = nullptr;
    LogPane* pane_;
};
