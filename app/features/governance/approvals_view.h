#pragma once
#include "models/deployment.h"
#include "widgets/list_row.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class ApiClient;
class QAbstractButton;
class LoadStack;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

// One approval request in a list: a dot in its status's colour, its summary and source, up to four
// subtitle lines, and its action buttons at the end. Clicking it (or Enter on it) runs the tap action.
// A request whose summary cannot be made shows that failure in its own row.
class RequestTile : public ListRow {
    Q_OBJECT

public:
    RequestTile(const DeploymentRequest& request, std::function<void()> onTap, QList<QAbstractButton*> actions,
        QWidget* parent = nullptr);

    // The subtitle lines of a request, in order.
    static QStringList subtitleLines(const DeploymentRequest& request);

    QString title() const;
    QStringList lines() const { return lines_; }
    // Drawn three lines tall (more than two subtitle lines).
    bool isThreeLine() const { return lines_.size() > 2; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Title {
        QString text;
        bool failed = false;
    };
    static Title titleOf(const DeploymentRequest& request);
    RequestTile(const DeploymentRequest& request, const Title& title, std::function<void()> onTap,
        QList<QAbstractButton*> actions, QWidget* parent);

    std::function<void()> onTap_;
    QStringList lines_;
};

// The approvals section: the requests that wait for an approval or a window, with their decisions,
// and the requests decided most recently. Every row opens its deployment.
class ApprovalsView : public QWidget {
    Q_OBJECT

public:
    // The decided requests listed at most.
    static constexpr int decidedShown = 50;

    ApprovalsView(ApiClient* client, bool manage, QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    bool isLoading() const { return slot_.busy(); }
    int loadCount() const { return loadCount_; }
    QList<RequestTile*> tiles() const;
    void refresh();

private:
    QCoro::Task<void> load();
    void showRequests(const QList<DeploymentRequest>& requests);
    QCoro::Task<void> open(DeploymentRequest request);
    enum class Decision { Approve, Reject, Cancel };
    // The question asked before a decision: its confirm button, title prefix and comment hint.
    struct CommentQuestion {
        QString confirm;
        QString titlePrefix;
        QString hint;
        bool destructive = false;
    };
    static CommentQuestion commentQuestion(Decision decision);
    // Asks for the decision's comment (a reason for a rejection), then sends it: the list's buttons
    // are disabled meanwhile, a failure shows "Failed: ", and the list reloads afterwards.
    QCoro::Task<void> decide(DeploymentRequest request, Decision decision);
    // Sends a decision; the text to show afterwards (empty for none).
    static QCoro::Task<QString> send(ApiClient* client, QString id, Decision decision, QString comment);
    void setBusy(bool busy);

    ApiClient* client_;
    bool manage_;
    // A reload replaces the load before it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    int loadCount_ = 0;
    bool busy_ = false;
    LoadStack* stack_;
    QWidget* content_;
    QScrollArea* scroll_;
    QProgressBar* progress_;
    QWidget* list_ = nullptr;
    QList<QPointer<QAbstractButton>> actionButtons_;
};
