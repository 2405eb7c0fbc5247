#pragma once
#include "models/git_report.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>
#include <chrono>
#include <optional>

class ApiClient;
class FilterDropdown;
class FilterSearchField;
class GitEnvironmentMatrix;
class GitReportTileModel;
class PageIntro;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class SegmentedButtons;

// The Deploy page's Git report tab: every Git-linked deployment checked against its branch, as a
// list of deployments or as applications by environment, each exportable as CSV.
class GitReportScreen : public QWidget {
    Q_OBJECT

public:
    GitReportScreen(ApiClient* client, bool manage, QWidget* parent = nullptr);

    // Asks the control plane again.
    void check();
    bool byEnvironment() const { return byEnvironment_; }
    // The rows of the list and the applications of the matrix after the filters.
    QList<GitReportRow> filteredRows() const;
    QList<GitReportApp> filteredApps() const;
    QListView* list() const { return list_; }
    GitEnvironmentMatrix* matrix() const { return matrix_; }
    bool isExpanded(const QString& deploymentId) const { return expanded_.contains(deploymentId); }
    void setExpanded(const QString& deploymentId, bool expanded);

    // The tile's texts.
    static QString deployedLine(const GitReportRow& row);
    static QString latestLine(const GitReportRow& row);
    static QString days(std::chrono::milliseconds duration);
    // The muted part of the title line: the gap and how long the oldest commit has waited.
    static QString titleNote(const GitReportRow& row, const QDateTime& now);
    static QString pendingNote(qint64 pendingRequests);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> open(GitReportRow row);
    QCoro::Task<void> exportCsv();
    bool matches(const GitReportRow& row) const;
    void redraw();
    void showError(std::exception_ptr error);

    ApiClient* client_;
    bool manage_;
    // "Check again" shows the newest report asked for.
    LoadSlot slot_{LoadWinner::NewestStarted};
    std::optional<GitReport> report_;
    bool byEnvironment_ = false;
    std::optional<QString> environment_;
    bool onlyBehind_ = true;
    QSet<QString> expanded_;

    PageIntro* intro_;
    QPushButton* checkButton_;
    SegmentedButtons* viewChoice_;
    FilterSearchField* search_;
    FilterDropdown* environmentFilter_;
    QPushButton* onlyBehindChip_;
    QPushButton* exportButton_;
    QLabel* checked_;
    QStackedWidget* body_;
    QWidget* errorHolder_;
    QWidget* emptyHolder_;
    QListView* list_;
    GitReportTileModel* model_;
    GitEnvironmentMatrix* matrix_;
};
