#pragma once
// The lower tabs of the deployment status page that load their own data: image builds, revisions and
// the drift check, with the read-only Compose viewer the revisions use.
#include "models/build_stack_backup.h"
#include "models/deployment.h"
#include "models/preview_drift.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class ApiClient;
class QLayout;
class QPushButton;
class QVBoxLayout;

// Takes every item out of `layout`; its widgets are hidden and deleted later.
void clearLayout(QLayout* layout);

// "Revision " + n, or a build's or revision's word made readable.
QString readableWord(const QString& word);

// The image builds of a deployment's services; a row opens the build's log page, and the list loads
// again when that page closes. Loads when first shown.
class BuildsTab : public QWidget {
    Q_OBJECT

public:
    BuildsTab(ApiClient* client, QString deploymentId, bool manage, QWidget* parent = nullptr);

    void refresh();
    bool hasLoaded() const { return loads_ > 0; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void showBuilds(const QList<ImageBuild>& builds);
    QCoro::Task<void> open(ImageBuild build);
    void clear();

    ApiClient* client_;
    QString deploymentId_;
    bool manage_;
    int loads_ = 0;
    // The list after a refresh or a build page closing is the newest asked for.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QVBoxLayout* layout_;
};

// The revisions of a deployment, newest as the control plane orders them; "View" shows a revision's
// Compose content and "Roll back" hands its number to the page. Loads when first shown.
class RevisionsTab : public QWidget {
    Q_OBJECT

public:
    RevisionsTab(ApiClient* client, QString deploymentId, qint64 currentRevision, bool manage, bool canRollBack,
        std::function<void(qint64)> rollBack, QWidget* parent = nullptr);

    // The page's actions became enabled or disabled: the rows' "Roll back" follow without a reload.
    void setCanRollBack(bool can);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void showRevisions(const QList<DeploymentRevision>& revisions);
    QCoro::Task<void> view(qint64 revision);
    void updateButtons();

    ApiClient* client_;
    QString deploymentId_;
    qint64 currentRevision_;
    bool manage_;
    bool canRollBack_;
    std::function<void(qint64)> rollBack_;
    bool started_ = false;
    // Loaded once, when first shown.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QVBoxLayout* layout_;
    QList<std::pair<QPointer<QPushButton>, DeploymentRevision>> rollBackButtons_;
};

// Compares, on request only, what runs against what should run.
class DriftTab : public QWidget {
    Q_OBJECT

public:
    DriftTab(ApiClient* client, QString deploymentId, QWidget* parent = nullptr);

private:
    QCoro::Task<void> check();
    // Shows `w` as the check's result, in place of the one shown.
    void place(QWidget* w, Qt::Alignment align = {});

    ApiClient* client_;
    QString deploymentId_;
    // "Check again" shows the newest check asked for.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QPushButton* button_;
    QWidget* result_ = nullptr;
    QVBoxLayout* layout_;
};

// A drift report: the headline, the check time, and a card each for the configuration, Git (when
// the report has a Git part) and the running containers.
class DriftReportView : public QWidget {
    Q_OBJECT

public:
    explicit DriftReportView(const DriftReport& report, QWidget* parent = nullptr);
};

// The one-line verdict of a report's Git part.
QString gitDriftHeadline(const GitDrift& git);

// The text in a read-only monospace viewer 620 by 480 with "Close"; completes when it closes.
QCoro::Task<void> showYamlDialog(QWidget* context, QString title, QString text);
