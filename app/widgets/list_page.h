#pragma once
#include "api/api_exception.h"
#include "api/decode_off_thread.h"
#include "api/run_detached.h"
#include "models/share_unchanged.h"
#include "theme/app_icons.h"
#include "widgets/load_slot.h"
#include "widgets/scroll_away_page.h"
#include "widgets/server_chips.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class ApiClient;
class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class StateMessage;
class TableFrame;

// What a list page shows when no row is left: the content of a StateMessage (the action button shows
// only with both a label and a callback).
struct EmptyState {
    AppIcons::Ref icon;
    QString title;
    QString text;
    std::optional<QString> actionLabel;
    AppIcons::Ref actionIcon;
    std::function<void()> onAction;
};

// How a list page's table spreads its columns over its width (see fitColumnsToWidth): `widths` for
// every column, `fill` takes what the others leave, never less than `fillMinimum`, and the columns of
// `givesWay` hide one by one when even that does not fit. `actions` is the column of the row actions.
struct TableColumns {
    QList<int> widths;
    int fill = 0;
    int fillMinimum = 0;
    QList<int> givesWay;
    int actions = -1;
};

// A fleet list page (images, volumes, networks): the intro and an optional search scroll away above
// the load area, which shows the progress indicator while a load runs (every reload), the error with
// "Retry" when it failed, and otherwise the server chips (plus the page's filter chips) above the table
// (or, on narrow load areas, the page's cards) or the page's empty state. The chips choose the server
// the list call asks for; the search and the filter chips narrow the loaded rows without a request.
//
// The rows come from one list call of the client, for the chosen server or all of them: the answer's
// rows are worked out off the UI thread, shared with the shown ones where unchanged, and applied to the
// page's keyed model as a diff. Loads overlap by the newest-started rule: only the load started last
// shows its answer or failure. The servers every answer names are remembered for the chips, in
// first-seen order, for as long as the page lives.
class ListPage : public ScrollAwayPage {
    Q_OBJECT

public:
    // `noun` names the rows in the load error ("Couldn't load " + noun); `intro` is the page's text,
    // with `introTrailing` (if any) at its right.
    ListPage(const QString& noun, const QString& intro, QWidget* introTrailing, QWidget* parent = nullptr);

    // The rows of `model` come from `list` of `client`, each answer turned into rows by `rowsOf`. The
    // model offers rows(), setRows() and a static sameRow(); a row has the key it is diffed by.
    template <typename Model, typename Record, typename Row>
    void setSource(Model* model, ApiClient* client, QCoro::Task<QList<Record>> (ApiClient::*list)(QString),
        QList<Row> (*rowsOf)(QList<Record>));

    // A search field under the intro; its text narrows the rows (see filtersChanged).
    QLineEdit* addSearch(const QString& objectName, const QString& placeholder, bool clearable);
    // A checkable filter chip after the server chips (the first one after a divider).
    QPushButton* addFilterChip(const QString& text, const QString& objectName);
    // The table of `shown` (the model or the proxy that filters it), with `columns` fitted to its width.
    TableFrame* addTable(QAbstractItemModel* shown, const TableColumns& columns, const QString& accessibleName);
    // A second view of the same rows, shown instead of the table while the load area is narrower than
    // `tableWidth`.
    void addCards(QAbstractItemView* cards, int tableWidth);
    // What to show when `shown` has no row; asked each time.
    void setEmptyState(std::function<EmptyState()> emptyState);

    TableFrame* table() const { return table_; }
    QAbstractItemView* cards() const { return cards_; }
    QLineEdit* searchField() const { return search_; }
    ServerChipRow* chips() const { return chips_; }
    // The empty or error state shown, or null.
    StateMessage* message() const { return message_; }
    bool isLoading() const { return slot_.busy(); }
    bool showsCards() const;

    // The chosen server's id and name; none while every server is shown.
    const std::optional<QString>& selectedServer() const { return selected_; }
    std::optional<QString> selectedServerName() const;
    const KnownServers& knownServers() const { return known_; }
    // Replaces the servers the chips offer (the page still adds those its answers name).
    void setKnownServers(KnownServers servers);
    // Whether the search, a filter chip or a chosen server narrows what is shown.
    bool hasFilters() const;
    // Clears the search, the filter chips and the chosen server; reloads only when a server was chosen.
    void clearFilters();
    // Starts a new load for the chosen server.
    void refresh();
    // Reloads once `change` (a dialog, a pushed page) completes saying that it changed something: true,
    // a value, or a QVariant that reads true. Nothing happens when the page is gone by then.
    template <typename T> void reloadAfter(QCoro::Task<T> change);
    // Runs a row's action on the control plane, whose answer says whether it succeeded (`success`) and
    // why not (`error`), and reloads when it did. Otherwise a snack bar shows the answer's error, or
    // `refused` without one; a request that fails shows `failed` followed by the failure's text.
    template <typename Result> void runAction(QCoro::Task<Result> request, QString refused, QString failed);

signals:
    // The search text, a filter chip or the chosen server changed; the page shows what the filters
    // leave right after.
    void filtersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One answer, ready to show: the servers it names and how its rows reach the model.
    struct Answer {
        KnownServers servers;
        std::function<void()> show;
    };
    template <typename Model, typename Record, typename Row>
    static QCoro::Task<Answer> fetch(QPointer<Model> model, ApiClient* client,
        QCoro::Task<QList<Record>> (ApiClient::*list)(QString), QList<Row> (*rowsOf)(QList<Record>), QString serverId);

    template <typename T> QCoro::Task<void> reloadWhenChanged(QCoro::Task<T> change);
    template <typename Result>
    QCoro::Task<void> awaitAction(QCoro::Task<Result> request, QString refused, QString failed);
    // Reloads after an action that worked, or shows why it did not.
    void actionDone(const std::optional<QString>& problem);
    QCoro::Task<void> load();
    void choose(std::optional<QString> serverId);
    void showResult();
    // Chooses between the table, the cards and the empty state for what the filters leave.
    void showFiltered();
    void clearMessage();

    QString noun_;
    std::function<QCoro::Task<Answer>(QString serverId)> fetch_;
    std::function<EmptyState()> emptyState_;
    LoadSlot slot_{LoadWinner::NewestStarted};
    std::optional<QString> selected_;
    KnownServers known_;
    bool loaded_ = false;
    std::exception_ptr error_;
    QLineEdit* search_ = nullptr;
    QAction* clearSearch_ = nullptr;
    QList<QPushButton*> filterChips_;
    QStackedWidget* body_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* content_ = nullptr;
    ServerChipRow* chips_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    QAbstractItemModel* shown_ = nullptr;
    TableFrame* table_ = nullptr;
    QWidget* tableBox_ = nullptr;
    QAbstractItemView* cards_ = nullptr;
    int tableWidth_ = 0;
    StateMessage* message_ = nullptr;
};

// A thin vertical divider with 4 pixels on each side, between groups of chips.
QFrame* chipDivider(QWidget* parent);

// A module page whose content is a ListPage (the Images page has it on a tab): the page's parts, for
// the page's own code and its tests.
class ListScreen : public QWidget {
    Q_OBJECT

public:
    ListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    ListPage* page() const { return page_; }
    TableFrame* table() const { return page_->table(); }
    // Null on a page without a search.
    QLineEdit* searchField() const { return page_->searchField(); }
    ServerChipRow* chips() const { return page_->chips(); }
    // The empty or error state shown, or null.
    StateMessage* message() const { return page_->message(); }
    bool isLoading() const { return page_->isLoading(); }
    // Starts a new load with the chosen server; the newest load is shown.
    void refresh() { page_->refresh(); }

protected:
    ApiClient* client_;
    bool isAdmin_;
    ListPage* page_ = nullptr;
};

template <typename Model, typename Record, typename Row>
void ListPage::setSource(Model* model, ApiClient* client, QCoro::Task<QList<Record>> (ApiClient::*list)(QString),
    QList<Row> (*rowsOf)(QList<Record>))
{
    fetch_ = [model = QPointer<Model>(model), client, list, rowsOf](
                 QString serverId) { return fetch(model, client, list, rowsOf, std::move(serverId)); };
}

template <typename Model, typename Record, typename Row>
QCoro::Task<ListPage::Answer> ListPage::fetch(QPointer<Model> model, ApiClient* client,
    QCoro::Task<QList<Record>> (ApiClient::*list)(QString), QList<Row> (*rowsOf)(QList<Record>), QString serverId)
{
    struct Prepared {
        QList<Row> rows;
        KnownServers servers; // the servers the rows name, in their order
    };
    auto listed = (client->*list)(std::move(serverId));
    QList<Record> records = co_await std::move(listed);
    if (!model)
        co_return Answer{};
    // The rows and the servers they name are worked out off the UI thread too; a fleet's on its thread.
    QThreadPool* pool = threadForRows(records.size());
    auto prepare = runOffThread(
        [records = std::move(records), shown = model->rows(), rowsOf]() mutable {
            Prepared answer;
            for (const Record& r : std::as_const(records))
                answer.servers.record(r.serverId, r.serverName);
            answer.rows = rowsOf(std::move(records));
            shareUnchanged(
                answer.rows, shown, [](const Row& r) -> const QString& { return r.key; }, &Model::sameRow);
            shown = {};
            return answer;
        },
        pool);
    Prepared prepared = co_await std::move(prepare);
    co_return Answer{std::move(prepared.servers), [model, rows = std::move(prepared.rows)]() mutable {
                         if (model)
                             model->setRows(std::move(rows));
                     }};
}

template <typename T> void ListPage::reloadAfter(QCoro::Task<T> change)
{
    runDetached(reloadWhenChanged(std::move(change)));
}

template <typename T> QCoro::Task<void> ListPage::reloadWhenChanged(QCoro::Task<T> change)
{
    QPointer<ListPage> guard(this);
    const T result = co_await std::move(change);
    bool changed = false;
    if constexpr (std::is_same_v<T, QVariant>)
        changed = result.toBool();
    else
        changed = bool(result);
    if (guard && changed)
        refresh();
}

template <typename Result> void ListPage::runAction(QCoro::Task<Result> request, QString refused, QString failed)
{
    runDetached(awaitAction(std::move(request), std::move(refused), std::move(failed)));
}

template <typename Result>
QCoro::Task<void> ListPage::awaitAction(QCoro::Task<Result> request, QString refused, QString failed)
{
    QPointer<ListPage> guard(this);
    std::optional<QString> problem;
    try {
        const Result result = co_await std::move(request);
        if (!result.success)
            problem = result.error.value_or(refused);
    } catch (...) {
        problem = failed + errorText(std::current_exception());
    }
    if (guard)
        actionDone(problem);
}
