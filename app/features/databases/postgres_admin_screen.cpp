/*
 * Shows one PostgreSQL instance as four tabs: Monitoring, Sessions and Storage, each a scroll page
 * rebuilt from its loads, plus an SQL tab. Each Load kind keeps a LoadState holding its slot, a
 * settled flag, and an answer or error. refresh() starts all loads detached; each one settles its
 * state and calls showLoad, which rebuilds the entire tab that load feeds. Inside a tab, view()
 * draws each load's piece as a spinner, content or an error, independently of the others. The
 * change buttons here are registered per tab in changeControls_ and run through runRequest and
 * runChange into runPageAction. That path adds an optional confirmation, a busy flag that disables
 * all change controls and the SQL tab, and a reload that calls refresh().
 */
#include "features/databases/postgres_admin_screen.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/databases/credential_dialogs.h"
#include "features/databases/csv_line_model.h"
#include "features/databases/database_widgets.h"
#include "features/databases/maintenance_dialogs.h"
#include "features/databases/postgres_admin_parts.h"
#include "features/databases/postgres_sql_tab.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/page_action.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"
#include "widgets/tab_widget.h"
#include "widgets/text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace postgres_admin_screen {
namespace {

// Matches the order tabs are added in the constructor: the three scroll pages at 0–2, then the SQL
// tab at 3.
enum Tab { MonitoringTab, SessionsTab, StorageTab, SqlTab };

// A request that answers nothing to show, as a change's request.
std::function<QCoro::Task<QString>()> silently(std::function<QCoro::Task<void>()> request)
{
    return [request]() -> QCoro::Task<QString> {
        auto sending = request();
        co_await std::move(sending);
        co_return QString();
    };
}

} // namespace
} // namespace postgres_admin_screen

PostgresAdminScreen::PostgresAdminScreen(ApiClient* client, DatabaseInstance instance, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , instance_(std::move(instance))
    , manage_(manage)
{
    using namespace postgres_admin;
    using namespace postgres_admin_screen;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new AppBar(this, instance_.name + QStringLiteral(" · PostgreSQL"), true);
    QToolButton* refreshButton = bar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    refreshButton->setObjectName(QStringLiteral("refreshAdmin"));
    connect(refreshButton, &QToolButton::clicked, this, &PostgresAdminScreen::refresh);
    layout->addWidget(bar);
    // Scoped to this widget and its children, so the shortcut only acts while focus is inside this
    // page.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &PostgresAdminScreen::refresh);

    tabs_ = new TabWidget(this);
    tabs_->setObjectName(QStringLiteral("adminTabs"));
    tabs_->setDocumentMode(true);
    const QStringList titles{QStringLiteral("Monitoring"), QStringLiteral("Sessions"), QStringLiteral("Storage")};
    // Builds only the three scroll-page tabs, stored in tabPages_ under their Tab index; the SQL
    // tab is added separately below.
    for (int n = 0; n < 3; ++n) {
        auto* page = new QScrollArea(tabs_);
        page->setObjectName(titles[n]);
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tabPages_[n] = page;
        tabs_->addTab(page, titles[n]);
    }
    sqlTab_ = new PostgresSqlTab(this, tabs_);
    // A doubled ampersand shows one literal "&" in the tab title, because a single "&" would mark
    // a mnemonic there. The tooltip is not parsed that way, so it uses a single "&".
    tabs_->addTab(sqlTab_, QStringLiteral("SQL && admin"));
    tabs_->setTabToolTip(SqlTab, QStringLiteral("SQL & admin"));
    layout->addWidget(tabs_, 1);
    // Builds every tab from its current load states before any answer arrives, so no page is left
    // empty while the requests run.
    for (int n = 0; n < LoadCount; ++n)
        showLoad(Load(n));
    refresh();
}

void PostgresAdminScreen::refresh()
{
    // Runs each load detached, so the requests run side by side and each updates its own tab as it
    // finishes.
    for (int n = 0; n < LoadCount; ++n)
        runDetached(load(Load(n)));
}

QCoro::Task<void> PostgresAdminScreen::load(Load which)
{
    LoadState& state = loads_[which];
    // Without the manage flag, sessions and slow queries are never asked for.
    if (!manage_ && (which == Sessions || which == SlowQueries)) {
        state.slot.invalidate();
        state.settled = true;
        state.answer = Json::array();
        state.error = nullptr;
        showLoad(which);
        co_return;
    }
    const QString id = instance_.id;
    // Picks the request for this kind in an immediately invoked lambda; `default` covers Sizes and
    // any other kind.
    QCoro::Task<Json> reading = [&]() {
        switch (which) {
        case Overview:
            return client_->postgresOverview(id);
        case Metrics:
            return client_->postgresMetrics(id);
        case Alerts:
            return client_->postgresAlerts(id);
        case Sessions:
            return client_->postgresSessions(id);
        case SlowQueries:
            return client_->postgresSlowQueries(id);
        default:
            return client_->postgresSizes(id);
        }
    }();
    // Stores either the answer or the error and marks the state settled, then rebuilds the tab.
    // view() checks the error first, so a failure never reads the empty answer.
    auto settle = [this, which](std::optional<Json> answer, std::exception_ptr error) {
        LoadState& settled = loads_[which];
        settled.answer = std::move(answer);
        settled.error = error;
        settled.settled = true;
        showLoad(which);
    };
    // Both outcomes of the request go through `settle`, so a success and a failure each rebuild
    // the load's tab.
    auto run = runLoad(
        state.slot, this, std::move(reading), [settle](Json answer) { settle(std::move(answer), nullptr); },
        [settle](std::exception_ptr error) { settle(std::nullopt, error); });
    co_await std::move(run);
}

void PostgresAdminScreen::showLoad(Load which)
{
    // Overview, Metrics and Alerts all feed Monitoring, so a settle of any of the three rebuilds
    // the whole Monitoring tab; Sessions and SlowQueries do the same for Sessions.
    switch (which) {
    case Overview:
    case Metrics:
    case Alerts:
        showMonitoring();
        break;
    case Sessions:
    case SlowQueries:
        showSessions();
        break;
    default:
        showStorage();
    }
}

void PostgresAdminScreen::setTabContent(int tab, QWidget* content)
{
    QScrollArea* page = tabPages_[tab];
    // A rebuilt view keeps the place the user scrolled to.
    const int scrolled = page->verticalScrollBar()->value();
    QWidget* old = page->takeWidget();
    page->setWidget(content);
    page->verticalScrollBar()->setValue(scrolled);
    delete old;
    // The rebuilt tab's registered controls take the current busy state, so a rebuild during a
    // change leaves them disabled.
    for (const QPointer<QAbstractButton>& b : std::as_const(changeControls_[tab]))
        if (b)
            b->setEnabled(!busy_);
}

// Returns a box with a vertical layout in one of three states: a spinner before the load settles,
// what `build` adds once the answer reads, or a failure line. When `onConflict` is given, an
// ApiException with status 409 gets its widget, made from the exception's error text, instead of
// the generic failure line.
QWidget* PostgresAdminScreen::view(Load which, const std::function<void(const Json&, QWidget*)>& build,
    const std::function<QWidget*(const QString&)>& onConflict)
{
    using namespace postgres_admin;
    using namespace postgres_admin_screen;
    const LoadState& state = loads_[which];
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (!state.settled) {
        layout->addWidget(new ProgressSpinner(24, box), 0, Qt::AlignCenter);
        return box;
    }
    std::exception_ptr failure = state.error;
    if (!failure) {
        // `build` may throw partway, for example from asList or listOf. The half-filled box is
        // deleted and a fresh one takes the failure text, so the tab still shows its other views.
        try {
            build(*state.answer, box);
            return box;
        } catch (...) {
            // An answer of the wrong shape fails this view only.
            failure = std::current_exception();
            delete box;
            box = new QWidget;
            layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
        }
    }
    if (onConflict) {
        try {
            // Rethrows only to inspect the type. Any failure other than a 409 ApiException falls
            // through to the generic text below.
            std::rethrow_exception(failure);
        } catch (const ApiException& e) {
            if (e.statusCode == 409) {
                layout->addWidget(onConflict(e.error));
                return box;
            }
        } catch (...) {
        }
    }
    auto* text = plain(QStringLiteral("Could not load: ") + errorMessage(failure), box);
    text->setObjectName(QStringLiteral("loadFailure"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    return box;
}

// Named by its raw label. It starts disabled if a change is running, since tabs are rebuilt while
// busy.
QPushButton* PostgresAdminScreen::changeButton(const char* icon, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(
        AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary), plainMenuText(label), parent);
    button->setObjectName(label);
    button->setAutoDefault(false);
    button->setEnabled(!busy_);
    return button;
}

QToolButton* PostgresAdminScreen::changeIconButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = AppBar::iconButton(AppIcons::Ref(icon), tip, parent);
    button->setEnabled(!busy_);
    return button;
}

void PostgresAdminScreen::showMonitoring()
{
    using namespace postgres_admin;
    using namespace postgres_admin_screen;
    // The list is refilled as the builders below add their buttons; the old buttons go away with
    // the old content.
    changeControls_[MonitoringTab].clear();
    auto* content = new CentredCanvas(1100);
    QVBoxLayout* column = content->column();
    column->setSpacing(8);
    // Metrics and Alerts are nested inside the Overview builder, so they appear only after
    // Overview has loaded and read correctly. A failed Overview hides them too.
    column->addWidget(view(Overview, [this](const Json& o, QWidget* box) {
        auto* list = static_cast<QVBoxLayout*>(box->layout());
        auto* server
            = AppText::label(QStringLiteral("Server ") + jsonText(o, "serverVersion"), AppText::titleMedium(), box);
        server->setObjectName(QStringLiteral("serverVersion"));
        server->setTextFormat(Qt::PlainText);
        list->addWidget(server);
        const Json* limit = member(o, "connectionLimit");
        // A limit of exactly -1 shows as, for example, "12 / unlimited". Any other value is shown
        // as given, and a missing one as "null".
        const bool unlimited = limit && limit->is_number() && limit->get<double>() == -1.0;
        list->addWidget(metricCard(QStringLiteral("Connections"),
            jsonText(o, "connectionCount") + QStringLiteral(" / ")
                + (unlimited ? QStringLiteral("unlimited") : jsonText(o, "connectionLimit")),
            box));
        list->addWidget(
            metricCard(QStringLiteral("Transactions since statistics reset"), jsonText(o, "transactionsTotal"), box));
        list->addWidget(view(Metrics, [](const Json& m, QWidget* inner) {
            auto* rows = static_cast<QVBoxLayout*>(inner->layout());
            rows->addWidget(metricCard(QStringLiteral("Transaction rate"),
                fixed(number(m, "transactionRate"), 2) + QStringLiteral(" / s"), inner));
            rows->addWidget(metricCard(QStringLiteral("Storage growth since last sample"),
                formatBytes(wholeNumber(m, "storageGrowthBytes")), inner));
        }));
        // The ratio is shown as a percent with one decimal: 0.9876 gives "98.8%", and a missing
        // ratio gives "0.0%".
        list->addWidget(metricCard(
            QStringLiteral("Cache hit ratio"), fixed(number(o, "cacheHitRatio") * 100.0, 1) + QLatin1Char('%'), box));
        list->addWidget(metricCard(QStringLiteral("Waiting on locks"), jsonText(o, "lockWaitCount"), box));
        list->addWidget(
            metricCard(QStringLiteral("Deadlocks since statistics reset"), jsonText(o, "deadlocksTotal"), box));
        list->addWidget(metricCard(QStringLiteral("Active queries"), jsonText(o, "activeQueryCount"), box));
        list->addWidget(metricCard(QStringLiteral("Average active query elapsed"),
            member(o, "activeQueryLatencyMs") ? jsonText(o, "activeQueryLatencyMs") + QStringLiteral(" ms")
                                              : QStringLiteral("No active queries"),
            box));
        list->addWidget(metricCard(QStringLiteral("Queries over 30 seconds"), jsonText(o, "slowQueryCount"), box));
        list->addWidget(
            metricCard(QStringLiteral("Transactions over 5 minutes"), jsonText(o, "longRunningTransactionCount"), box));
        list->addWidget(metricCard(QStringLiteral("Database size"), formatBytes(wholeNumber(o, "databaseBytes")), box));
        // Prefers replicationLagSeconds over standbyReplayLagSeconds. If neither is present (or
        // both are null), the card reads "No replica reporting".
        const char* lagKey = member(o, "replicationLagSeconds")
            ? "replicationLagSeconds"
            : (member(o, "standbyReplayLagSeconds") ? "standbyReplayLagSeconds" : nullptr);
        list->addWidget(metricCard(QStringLiteral("Replication replay lag"),
            lagKey ? jsonText(o, lagKey) + QStringLiteral(" s") : QStringLiteral("No replica reporting"), box));
        list->addSpacing(8);
        list->addWidget(view(Alerts, [](const Json& answer, QWidget* inner) {
            auto* rows = static_cast<QVBoxLayout*>(inner->layout());
            const Json& alerts = asList(answer);
            rows->addWidget(heading(QStringLiteral("Active alerts"), inner));
            if (alerts.empty())
                rows->addWidget(plain(QStringLiteral("No active alerts"), inner));
            for (const Json& alert : alerts) {
                QHBoxLayout* row = nullptr;
                QFrame* frame = card(inner, &row);
                frame->setObjectName(QStringLiteral("adminCard"));
                auto* icon = new QLabel(frame);
                icon->setPixmap(AppIcons::icon(AppIcons::Ref("warning"), toneColor(StatusTone::Warning))
                                    .pixmap(QSize(20, 20), frame->devicePixelRatioF()));
                row->addWidget(icon, 0, Qt::AlignTop);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                auto* kind = plain(jsonText(alert, "kind"), frame);
                kind->setObjectName(QStringLiteral("alertKind"));
                texts->addWidget(kind);
                texts->addWidget(plain(jsonText(alert, "message"), frame, true));
                row->addLayout(texts, 1);
                rows->addWidget(frame);
            }
        }));
        list->addSpacing(8);
        QPushButton* test = changeButton("cable", QStringLiteral("Test connection"), box);
        changeControls_[MonitoringTab].append(test);
        // No question is passed, so the test runs without confirmation. The answer's database and
        // latency become the result message, e.g. "Connected to app (3 ms)".
        connect(test, &QPushButton::clicked, this, [this] {
            ApiClient* client = client_;
            const QString id = instance_.id;
            runDetached(runRequest([client, id]() -> QCoro::Task<QString> {
                auto request = client->testPostgresConnection(id);
                const Json answer = co_await std::move(request);
                co_return QStringLiteral("Connected to ") + jsonText(answer, "database") + QStringLiteral(" (")
                    + jsonText(answer, "latencyMs") + QStringLiteral(" ms)");
            }));
        });
        list->addWidget(test, 0, Qt::AlignLeft);
    }));
    column->addStretch(1);
    setTabContent(MonitoringTab, content);
}

void PostgresAdminScreen::showSessions()
{
    using namespace postgres_admin;
    using namespace postgres_admin_screen;
    changeControls_[SessionsTab].clear();
    auto* content = new CentredCanvas(1100);
    QVBoxLayout* column = content->column();
    column->setSpacing(8);
    // Sessions and queries are never requested without manage rights. The notice sits between
    // stretches of 1 and 2, placing it above the middle of the page.
    if (!manage_) {
        auto* notice
            = plain(QStringLiteral("Session and query details are available to the database owner and administrators."),
                content);
        notice->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(notice);
        column->addStretch(2);
        setTabContent(SessionsTab, content);
        return;
    }
    column->addWidget(view(Sessions, [this](const Json& answer, QWidget* box) {
        auto* rows = static_cast<QVBoxLayout*>(box->layout());
        const Json& sessions = asList(answer);
        rows->addWidget(heading(QString::number(sessions.size()) + QStringLiteral(" sessions"), box));
        if (sessions.empty())
            rows->addWidget(plain(QStringLiteral("No client sessions."), box));
        for (const Json& s : sessions) {
            QHBoxLayout* row = nullptr;
            QFrame* frame = card(box, &row);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* title = plain(QStringLiteral("PID ") + jsonText(s, "pid") + QStringLiteral(" · ")
                    + jsonText(s, "user") + QStringLiteral(" · ") + jsonText(s, "state"),
                frame);
            title->setObjectName(QStringLiteral("sessionTitle"));
            texts->addWidget(title);
            texts->addWidget(plain(jsonText(s, "durationSeconds") + QStringLiteral(" s · ")
                    + (member(s, "waitEventType") ? jsonText(s, "waitEventType") : QStringLiteral("no wait")),
                frame, true));
            // A missing or null query shows an empty label rather than the text "null".
            texts->addWidget(selectableQuery(member(s, "query") ? jsonText(s, "query") : QString(), frame));
            row->addLayout(texts, 1);
            QToolButton* terminate = changeIconButton("cancel", QStringLiteral("Terminate session"), frame);
            terminate->setObjectName(QStringLiteral("terminate:") + jsonText(s, "pid"));
            changeControls_[SessionsTab].append(terminate);
            // The pid goes into the request as a whole number, while the button's name and title
            // use its JSON text.
            const qint64 pid = wholeNumber(s, "pid");
            connect(terminate, &QToolButton::clicked, this, [this, pid] {
                ApiClient* client = client_;
                const QString id = instance_.id;
                // Termination asks for confirmation first, because a non-empty question is passed
                // to runRequest.
                runDetached(
                    runRequest(silently([client, id, pid] { return client->postgresTerminateSession(id, pid); }),
                        QStringLiteral("Terminate session?"),
                        QStringLiteral("PID ") + QString::number(pid) + QStringLiteral(" will be disconnected.")));
            });
            row->addWidget(terminate, 0, Qt::AlignTop);
            rows->addWidget(frame);
        }
    }));
    column->addSpacing(16);
    column->addWidget(heading(QStringLiteral("Slow query history"), content));
    // Slow queries are the only view here with a conflict handler: on a 409 the server's message
    // is shown as an information line instead of a load failure.
    column->addWidget(view(
        SlowQueries,
        [](const Json& answer, QWidget* box) {
            auto* rows = static_cast<QVBoxLayout*>(box->layout());
            const Json& queries = asList(answer);
            if (queries.empty())
                rows->addWidget(plain(QStringLiteral("No queries recorded yet."), box));
            for (const Json& q : queries) {
                QHBoxLayout* row = nullptr;
                QFrame* frame = card(box, &row);
                auto* texts = new QVBoxLayout;
                texts->setSpacing(2);
                auto* title = plain(jsonText(q, "meanMs") + QStringLiteral(" ms average · ") + jsonText(q, "calls")
                        + QStringLiteral(" calls"),
                    frame);
                title->setObjectName(QStringLiteral("slowQueryTitle"));
                texts->addWidget(title);
                texts->addWidget(selectableQuery(jsonText(q, "query"), frame));
                row->addLayout(texts, 1);
                auto* max = plain(jsonText(q, "maxMs") + QStringLiteral(" ms max"), frame, true);
                max->setWordWrap(false);
                row->addWidget(max, 0, Qt::AlignTop);
                rows->addWidget(frame);
            }
        },
        [](const QString& error) {
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("slowQueryNotice"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(12);
            auto* icon = new QLabel(line);
            icon->setPixmap(AppIcons::icon(AppIcons::Ref("info"), AppTheme::current().colors.primary).pixmap(20, 20));
            row->addWidget(icon, 0, Qt::AlignTop);
            row->addWidget(plain(error, line), 1);
            return line;
        }));
    column->addSpacing(8);
    QPushButton* insights = changeButton("insights", QStringLiteral("Enable query insights"), content);
    changeControls_[SessionsTab].append(insights);
    // Enabling insights runs without confirmation and reports a fixed message when it completes.
    connect(insights, &QPushButton::clicked, this, [this] {
        ApiClient* client = client_;
        const QString id = instance_.id;
        runDetached(runRequest([client, id]() -> QCoro::Task<QString> {
            auto request = client->enablePostgresInsights(id);
            co_await std::move(request);
            co_return QStringLiteral("Query insights enabled");
        }));
    });
    column->addWidget(insights, 0, Qt::AlignLeft);
    column->addStretch(1);
    setTabContent(SessionsTab, content);
}

void PostgresAdminScreen::showStorage()
{
    using namespace postgres_admin;
    using namespace postgres_admin_screen;
    changeControls_[StorageTab].clear();
    auto* content = new CentredCanvas(1100);
    QVBoxLayout* column = content->column();
    column->setSpacing(8);
    // Both lists come from one answer through listOf: a missing list shows as empty, while a
    // non-list fails the whole Storage view.
    column->addWidget(view(Sizes, [this](const Json& answer, QWidget* box) {
        auto* rows = static_cast<QVBoxLayout*>(box->layout());
        const Json& databases = listOf(answer, "databases");
        const Json& tables = listOf(answer, "tables");
        rows->addWidget(heading(QStringLiteral("Databases"), box));
        for (const Json& d : databases) {
            const QString name = jsonText(d, "name");
            QHBoxLayout* row = nullptr;
            QFrame* frame = card(box, &row);
            frame->setAccessibleName(name);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* title = plain(name, frame);
            title->setObjectName(QStringLiteral("databaseName"));
            texts->addWidget(title);
            texts->addWidget(plain(formatBytes(wholeNumber(d, "bytes")), frame, true));
            row->addLayout(texts, 1);
            // The instance's own database, "postgres" and the templates are never offered for deletion.
            if (manage_ && name != instance_.databaseName && name != QLatin1String("postgres")
                && !name.startsWith(QLatin1String("template"))) {
                QToolButton* remove = changeIconButton("delete", QStringLiteral("Delete database"), frame);
                remove->setObjectName(QStringLiteral("delete:") + name);
                changeControls_[StorageTab].append(remove);
                connect(remove, &QToolButton::clicked, this, [this, name] {
                    ApiClient* client = client_;
                    const QString id = instance_.id;
                    // Deletion asks for confirmation naming the database before the request is
                    // sent.
                    runDetached(runRequest(
                        silently([client, id, name] { return client->postgresDeleteDatabase(id, name); }),
                        QStringLiteral("Delete ") + name + QLatin1Char('?'),
                        QStringLiteral("This permanently deletes the logical database and disconnects its sessions.")));
                });
                row->addWidget(remove, 0, Qt::AlignVCenter);
            }
            rows->addWidget(frame);
        }
        if (manage_) {
            QPushButton* create = changeButton("add", QStringLiteral("Create database"), box);
            changeControls_[StorageTab].append(create);
            // createDatabase first asks for a name and does nothing if the question is dismissed.
            connect(create, &QPushButton::clicked, this, [this] { runDetached(createDatabase()); });
            rows->addWidget(create, 0, Qt::AlignLeft);
        }
        rows->addSpacing(16);
        rows->addWidget(heading(QStringLiteral("Largest tables"), box));
        for (const Json& t : tables) {
            QHBoxLayout* row = nullptr;
            QFrame* frame = card(box, &row);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* title = plain(jsonText(t, "schema") + QLatin1Char('.') + jsonText(t, "name"), frame);
            title->setObjectName(QStringLiteral("tableName"));
            texts->addWidget(title);
            texts->addWidget(plain(QStringLiteral("Table ") + formatBytes(wholeNumber(t, "tableBytes"))
                    + QStringLiteral(" · indexes ") + formatBytes(wholeNumber(t, "indexBytes")),
                frame, true));
            row->addLayout(texts, 1);
            // The total size sits at the row's end, outside the two text lines.
            row->addWidget(plain(formatBytes(wholeNumber(t, "totalBytes")), frame), 0, Qt::AlignVCenter);
            rows->addWidget(frame);
        }
    }));
    column->addStretch(1);
    setTabContent(StorageTab, content);
}

void PostgresAdminScreen::setBusy(bool busy)
{
    // Skips controls whose QPointer is null because a rebuild deleted them. The SQL tab follows
    // the same busy state.
    busy_ = busy;
    for (const auto& controls : changeControls_)
        for (const QPointer<QAbstractButton>& b : controls)
            if (b)
                b->setEnabled(!busy);
    sqlTab_->setBusy(busy);
}

void PostgresAdminScreen::message(const QString& text)
{
    // A result message is dropped when the page is not on screen.
    if (isVisible())
        SnackBar::show(this, text);
}

QCoro::Task<void> PostgresAdminScreen::runChange(Ask ask, Request request)
{
    // The coroutine can outlive the screen, so the handlers below reach it only through this
    // guard.
    QPointer<PostgresAdminScreen> guard(this);
    PageAction action;
    // One change at a time: one asked for while another runs does nothing.
    action.ask = [guard, ask = std::move(ask)]() -> QCoro::Task<bool> {
        if (ask) {
            auto asking = ask();
            if (!co_await std::move(asking))
                co_return false;
        }
        co_return guard && !guard->busy_;
    };
    action.run = std::move(request);
    action.failureText = postgres_admin::failureText;
    PageActionHost host;
    host.page = this;
    // With the screen gone, the busy toggle and reload become no-ops.
    host.setBusy = [guard](bool busy) {
        if (guard)
            guard->setBusy(busy);
    };
    host.reload = [guard]() -> QCoro::Task<void> {
        if (guard)
            guard->refresh();
        co_return;
    };
    auto task = runPageAction(host, std::move(action));
    co_await std::move(task);
}

QCoro::Task<void> PostgresAdminScreen::runRequest(
    std::function<QCoro::Task<QString>()> request, QString title, QString question)
{
    Ask ask;
    // An empty question means no Ask, so the change runs without confirmation.
    if (!question.isEmpty())
        ask = [this, title, question] { return postgres_admin::confirmChange(this, title, question); };
    // Wraps the request's text in a PageActionResult as its message.
    auto task = runChange(std::move(ask), [request]() -> QCoro::Task<PageActionResult> {
        auto sending = request();
        const QString message = co_await std::move(sending);
        co_return PageActionResult{.message = message};
    });
    co_await std::move(task);
}

QCoro::Task<void> PostgresAdminScreen::createDatabase()
{
    QPointer<PostgresAdminScreen> guard(this);
    auto question = postgres_admin::askText(this, QStringLiteral("Create database"), QStringLiteral("Database name"));
    const std::optional<QString> name = co_await std::move(question);
    // Stops when the screen is gone or no name was given; askText returns none for a dismissed or
    // blank entry.
    if (!guard || !name)
        co_return;
    // Copies into locals, so the request lambda does not capture `this`.
    ApiClient* client = client_;
    const QString id = instance_.id;
    const QString database = *name;
    auto task = runRequest(postgres_admin_screen::silently(
        [client, id, database] { return client->postgresCreateDatabase(id, database); }));
    co_await std::move(task);
}
