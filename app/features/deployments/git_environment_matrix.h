#pragma once
// The Git report by environment: one row per application, one column per environment, each cell the
// commit that runs there and how far it is behind; a table whose columns share its width where each has
// room (from 720 pixels), cards below.
#include "models/git_report.h"
#include "theme/app_icons.h"
#include "widgets/status_tone.h"

#include <QWidget>
#include <functional>
#include <optional>

class GitMatrixModel;
class QListView;
class QStackedWidget;
class QTableView;

// The application's rows in `environment` (none when it does not run there).
QList<GitReportRow> environmentRows(const GitReportApp& app, const QString& environment);
// "Up to date", "3 commits behind", "1 commit behind · update waiting", "Can't check", …
QString cellStatusText(const GitReportRow& row);
StatusTone gitStatusTone(const QString& status);
AppIcons::Ref gitStatusIcon(const QString& status);

// The texts one environment cell shows, top to bottom ("— not deployed" alone without a row).
QStringList environmentCellLines(const GitReportApp& app, const QString& environment);
// The "Latest in Git" cell: per ref "ref  abc1234" and, when known, "committed …"; "—" without refs.
QStringList latestCellLines(const GitReportApp& app);

// The environment before `environment` in `environments` in which the application has a row.
std::optional<QString> previousEnvironment(
    const GitReportApp& app, const QStringList& environments, const QString& environment);

// What promoting `from`'s commit to `to` would ship: a sentence, or a title over the commits.
struct PromotionDiff {
    QString text;
    QList<GitCommit> commits;
};
PromotionDiff promotionDiff(const QString& fromEnvironment, const QString& toEnvironment, const GitReportRow& fromRow,
    const GitReportRow& toRow);

class GitEnvironmentMatrix : public QWidget {
    Q_OBJECT

public:
    using Open = std::function<void(GitReportRow)>;

    GitEnvironmentMatrix(QList<GitReportApp> apps, QStringList environments, Open open, QWidget* parent = nullptr);

    void setData(QList<GitReportApp> apps, QStringList environments);
    bool showsTable() const;
    QTableView* table() const { return table_; }
    QListView* cards() const { return cards_; }
    // Opens the details of one cell (nothing when the application has no row there).
    void showCell(int app, const QString& environment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void chooseLayout();

    QList<GitReportApp> apps_;
    QStringList environments_;
    Open open_;
    GitMatrixModel* model_;
    QStackedWidget* stack_;
    QTableView* table_;
    QListView* cards_;
    bool remeasure_ = false;
};
