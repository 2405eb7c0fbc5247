/*
 * Builds the SQL and administration tab on a scroll area. It holds a database field, a SQL editor
 * that grows with its text, a run button and a hidden CSV result panel. Three administration
 * buttons are added only when the page allows managing. Running SQL and each administration action
 * go through the page's runChange. The query's CSV text is held in result_, which showResult loads
 * into a line model; whether a result is held alone decides whether the result panel shows.
 * Coroutines guard `this` with a QPointer, because the tab may be destroyed before an awaited
 * request or dialog returns.
 */
#include "features/databases/postgres_sql_tab.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/databases/csv_line_model.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_parts.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/databases/query_download_io.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/button_row.h"
#include "widgets/page_action.h"
#include "widgets/plain_text.h"
#include "widgets/press_guard.h"
#include "widgets/text_field.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace postgres_sql_tab {
namespace {

// Cap on the lines shown before the result view scrolls; showResult sizes the view for 1 up to
// this many rows.
constexpr int visibleResultLines = 20;

// The label doubles as the object name, and autoDefault is off so that focus never turns the
// button into a default button that Enter would press.
QPushButton* outlinedButton(const char* icon, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(
        AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary), plainMenuText(label), parent);
    button->setObjectName(label);
    button->setAutoDefault(false);
    return button;
}

} // namespace
} // namespace postgres_sql_tab

PostgresSqlTab::PostgresSqlTab(PostgresAdminScreen* page, QWidget* parent)
    : QScrollArea(parent)
    , page_(page)
{
    using namespace postgres_sql_tab;
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("SQL & admin"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both values are read once here; manage decides whether Run SQL can ever be enabled and
    // whether the Administration section is built at all.
    const DatabaseInstance& instance = page_->instance();
    const bool manage = page_->manage();
    auto* content = new CentredCanvas(1100, this);
    QVBoxLayout* column = content->column();
    column->setSpacing(10);
    column->addWidget(AppText::label(QStringLiteral("SQL console"), AppText::titleMedium(), content));

    auto* databaseField = new TextField(QStringLiteral("Database"), content);
    databaseField->setObjectName(QStringLiteral("Database"));
    database_ = databaseField->edit();
    // The placeholder is only a hint: runSql sends the trimmed field text, so an untouched field
    // sends an empty name.
    database_->setPlaceholderText(instance.databaseName);
    column->addWidget(databaseField);

    sql_ = new QPlainTextEdit(content);
    sql_->setObjectName(QStringLiteral("sql"));
    sql_->setAccessibleName(QStringLiteral("SQL"));
    sql_->setPlaceholderText(QStringLiteral("Enter SQL"));
    sql_->setPlainText(QStringLiteral("SELECT current_database(), now();"));
    sql_->setTabChangesFocus(true);
    // The "monospace" family first, at the panel's monospaced size.
    const QFont mono = AppText::mono(13).font;
    sql_->setFont(mono);
    const int line = QFontMetrics(mono).lineSpacing();
    // Vertical padding, frame and a small margin around the text lines; with a line spacing of 16
    // and a frame width of 1 this gives 16 + 2 + 8 = 26.
    const int chrome = 2 * 8 + 2 * sql_->frameWidth() + 8;
    // Five lines at least, growing with the text up to twelve.
    auto fitSql = [this, line, chrome] {
        // With a line spacing of 16 and chrome of 26, a 3-line text is raised to 5 lines, giving 5
        // * 16 + 26 = 106 pixels; a 30-line text stops at 12 lines, giving 218.
        const int lines = std::clamp(sql_->document()->lineCount(), 5, 12);
        sql_->setFixedHeight(line * lines + chrome);
    };
    fitSql();
    // The height is refitted on every edit, so the editor grows and shrinks as lines are added or
    // removed.
    connect(sql_, &QPlainTextEdit::textChanged, this, fitSql);
    column->addWidget(sql_);

    auto* note = AppText::label(
        QStringLiteral("Queries run as the database administrator. Results are limited to 8 MB and 30 seconds."),
        AppText::bodySmall().withColor(c.onSurfaceVariant), content);
    note->setWordWrap(true);
    column->addWidget(note);

    runSql_
        = new QPushButton(AppIcons::icon(AppIcons::Ref("play_arrow"), c.onPrimary), QStringLiteral("Run SQL"), content);
    runSql_->setObjectName(QStringLiteral("Run SQL"));
    AppTheme::setRole(runSql_, "filled");
    runSql_->setAutoDefault(false);
    // Enabled only when managing and no change runs; setBusy applies the same rule later.
    runSql_->setEnabled(manage && !page_->isBusy());
    connect(runSql_, &QPushButton::clicked, this, [this] { runDetached(runSql()); });
    column->addWidget(runSql_, 0, Qt::AlignLeft);

    // The result: the held text whole, line by line through a model.
    resultBox_ = new QWidget(content);
    resultBox_->setObjectName(QStringLiteral("csvResult"));
    auto* resultColumn = new QVBoxLayout(resultBox_);
    resultColumn->setContentsMargins(0, 8, 0, 0);
    resultColumn->setSpacing(8);
    auto* resultHeader = new QHBoxLayout;
    resultHeader->addWidget(AppText::label(QStringLiteral("CSV result"), AppText::titleMedium(), resultBox_), 1);
    QToolButton* copy = AppBar::iconButton(AppIcons::Ref("content_copy"), QStringLiteral("Copy CSV"), resultBox_);
    copy->setObjectName(QStringLiteral("Copy CSV"));
    connect(copy, &QToolButton::clicked, this, &PostgresSqlTab::copyResult);
    resultHeader->addWidget(copy);
    resultColumn->addLayout(resultHeader);
    QPushButton* download = outlinedButton("download", QStringLiteral("Download CSV"), resultBox_);
    connect(download, &QPushButton::clicked, this, [this] { runDetached(downloadResult()); });
    resultColumn->addWidget(download, 0, Qt::AlignLeft);
    resultModel_ = new CsvLineModel(this);
    resultView_ = new QListView(resultBox_);
    resultView_->setObjectName(QStringLiteral("csvLines"));
    resultView_->setAccessibleName(QStringLiteral("CSV result"));
    resultView_->setUniformItemSizes(true);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    resultView_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    resultView_->setTextElideMode(Qt::ElideNone);
    resultView_->setWordWrap(false);
    resultView_->setFont(mono);
    resultView_->setStyleSheet(QStringLiteral("QListView { background: %1; border-radius: 8px; padding: 4px; }")
                                   .arg(c.surfaceContainerLowest.name()));
    const QFontMetrics fm(mono);
    // The model gets the width of 'M' and the line spacing plus 2 pixels as the size of one
    // monospaced character cell.
    resultModel_->setCharSize(QSize(fm.horizontalAdvance(QLatin1Char('M')), fm.lineSpacing() + 2));
    resultView_->setModel(resultModel_);
    // Ctrl+C copies the selected lines, in their order.
    auto* copyLines = new QAction(QStringLiteral("Copy lines"), resultView_);
    copyLines->setShortcut(QKeySequence::Copy);
    // The shortcut acts only while the list has focus, so Ctrl+C in the SQL editor keeps copying
    // editor text.
    copyLines->setShortcutContext(Qt::WidgetShortcut);
    resultView_->addAction(copyLines);
    // The same action also appears in the list's right-click menu.
    resultView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copyLines, &QAction::triggered, this, [this] {
        QModelIndexList rows = resultView_->selectionModel()->selectedRows();
        std::sort(
            rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex& index : std::as_const(rows))
            lines << resultModel_->line(index.row());
        // An empty selection leaves the clipboard untouched.
        if (!lines.isEmpty())
            QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    resultColumn->addWidget(resultView_);
    resultBox_->hide();
    column->addWidget(resultBox_);

    // Without managing, adminButtons_ stays empty and setBusy toggles only runSql_.
    if (manage) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(c.outlineVariant.name()));
        column->addSpacing(8);
        column->addWidget(divider);
        column->addWidget(AppText::label(QStringLiteral("Administration"), AppText::titleMedium(), content));
        auto* buttons = new ButtonRow(content);
        buttons->setObjectName(QStringLiteral("adminActions"));
        QPushButton* user = outlinedButton("person_add", QStringLiteral("Create user"), buttons);
        QPushButton* permission = outlinedButton("admin_panel_settings", QStringLiteral("Assign permissions"), buttons);
        QPushButton* limit = outlinedButton("settings_ethernet", QStringLiteral("Set connection limit"), buttons);
        connect(user, &QPushButton::clicked, this, [this] { runDetached(createUser()); });
        connect(permission, &QPushButton::clicked, this, [this] { runDetached(setPermission()); });
        connect(limit, &QPushButton::clicked, this, [this] { runDetached(setConnectionLimit()); });
        // The buttons are kept in adminButtons_ so that setBusy can enable and disable them
        // together.
        for (QPushButton* b : {user, permission, limit}) {
            adminButtons_.append(b);
            buttons->addWidget(b);
        }
        column->addWidget(buttons);
    }
    column->addStretch(1);
    setWidget(content);
}

QString PostgresSqlTab::resultFileName(qint64 msecsSinceEpoch)
{
    // For example, 42 gives "query-results-42.csv".
    return QStringLiteral("query-results-") + QString::number(msecsSinceEpoch) + QStringLiteral(".csv");
}

void PostgresSqlTab::setBusy(bool busy)
{
    // An entry whose button has been deleted is a null QPointer and is skipped.
    for (const QPointer<QAbstractButton>& b : std::as_const(adminButtons_))
        if (b)
            b->setEnabled(!busy);
    runSql_->setEnabled(page_->manage() && !busy);
}

void PostgresSqlTab::showResult()
{
    using namespace postgres_sql_tab;
    // Any held value shows the panel, an empty CSV string included; with no value the panel hides
    // and the model keeps its old text.
    resultBox_->setVisible(result_.has_value());
    if (!result_)
        return;
    resultModel_->setText(*result_);
    // Lines to size for: an empty result still reserves one line, and 50 lines are cut to 20.
    const int rows = std::clamp(resultModel_->rowCount(), 1, visibleResultLines);
    const int lineHeight = resultModel_->data(resultModel_->index(0), Qt::SizeHintRole).toSize().height();
    const int scrollBar = resultView_->horizontalScrollBar()->sizeHint().height();
    // The first line's size hint is used, but never below 18. For example, a 16-pixel line and 3
    // rows give 18 * 3, plus a frame of 1 on each side, plus 8, plus a 12-pixel scroll bar: 54 + 2
    // + 8 + 12 = 76.
    resultView_->setFixedHeight(std::max(lineHeight, 18) * rows + 2 * resultView_->frameWidth() + 8 + scrollBar);
}

QCoro::Task<void> PostgresSqlTab::runSql()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // The SQL goes as typed; the database name without surrounding white space.
    const QString sql = sql_->toPlainText();
    const QString database = database_->text().trimmed();
    ApiClient* client = page_->client();
    const QString id = page_->instance().id;
    // No asking step is passed. The sending step posts the query, then stores and shows the CSV.
    auto task = page_->runChange(
        {}, [tab = QPointer<PostgresSqlTab>(this), client, id, sql, database]() -> QCoro::Task<PageActionResult> {
            auto request = client->postgresQuery(id, sql, database);
            const QString csv = co_await std::move(request);
            // The tab can be destroyed while the request is pending; the QPointer is then null and
            // the CSV is dropped.
            if (tab) {
                tab->result_ = csv;
                tab->showResult();
            }
            // The result carries no message, unlike the grant actions.
            co_return PageActionResult{};
        });
    co_await std::move(task);
}

void PostgresSqlTab::copyResult()
{
    // With nothing held, nothing is copied and no message is shown.
    if (!result_)
        return;
    QGuiApplication::clipboard()->setText(*result_);
    page_->message(QStringLiteral("CSV copied"));
}

QCoro::Task<void> PostgresSqlTab::downloadResult()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    if (!result_)
        co_return;
    QPointer<PostgresSqlTab> guard(this);
    // The text is copied before awaiting, so a query that finishes during the download does not
    // change what gets written.
    const QString text = *result_;
    const QString name = resultFileName(QDateTime::currentMSecsSinceEpoch());
    try {
        auto task = downloadQueryCsv(text, name);
        const QString path = co_await std::move(task);
        // After the await, page_ is touched only while the tab still exists.
        if (guard)
            page_->message(QStringLiteral("CSV downloaded to ") + path);
    } catch (const std::exception& e) {
        if (guard)
            page_->message(QStringLiteral("Could not download CSV: ") + errorMessage(e));
    } catch (...) {
        if (guard)
            page_->message(QStringLiteral("Could not download CSV"));
    }
}

QCoro::Task<std::optional<PostgresSqlTab::Grant>> PostgresSqlTab::askGrant(QString userTitle, QString databaseTitle)
{
    using namespace postgres_admin;
    // Three dialogs come one after another. A dismissed dialog (nullopt) or a destroyed tab ends
    // the sequence with nullopt, and the later questions are never asked.
    QPointer<PostgresSqlTab> guard(this);
    auto first = askText(page_, userTitle, QStringLiteral("Username"));
    const std::optional<QString> user = co_await std::move(first);
    if (!guard || !user)
        co_return std::nullopt;
    // The database question is prefilled with the instance's database name.
    auto second = askText(page_, databaseTitle, QStringLiteral("Database"), page_->instance().databaseName);
    const std::optional<QString> database = co_await std::move(second);
    if (!guard || !database)
        co_return std::nullopt;
    auto third = choosePermission(page_);
    const std::optional<QString> permission = co_await std::move(third);
    if (!guard || !permission)
        co_return std::nullopt;
    co_return Grant{*user, *database, *permission};
}

QCoro::Task<void> PostgresSqlTab::runGrant(
    QString userTitle, QString databaseTitle, std::function<QCoro::Task<void>(Grant)> send, QString message)
{
    // Both callables share one Grant through this pointer, so the sending step reads what the
    // asking step stored; each lambda copy keeps the Grant alive.
    auto grant = std::make_shared<Grant>();
    auto task = page_->runChange(
        [this, grant, userTitle, databaseTitle]() -> QCoro::Task<bool> {
            auto questions = askGrant(userTitle, databaseTitle);
            const std::optional<Grant> answer = co_await std::move(questions);
            if (answer)
                *grant = *answer;
            // True only when all three answers were given.
            co_return answer.has_value();
        },
        [grant, send, message]() -> QCoro::Task<PageActionResult> {
            auto sending = send(*grant);
            co_await std::move(sending);
            // setPermission passes no message, so its result carries the default empty string.
            co_return PageActionResult{.message = message};
        });
    co_await std::move(task);
}

QCoro::Task<void> PostgresSqlTab::createUser()
{
    ApiClient* client = page_->client();
    const QString id = page_->instance().id;
    auto task = runGrant(
        QStringLiteral("Create user"), QStringLiteral("User database"),
        [client, id](Grant g) -> QCoro::Task<void> {
            // The user is created with the chosen database and permission in one request.
            auto request = client->postgresCreateUser(id, g.user, g.database, g.permission);
            co_await std::move(request);
        },
        QStringLiteral("User created. Reveal its password in the database Credentials section."));
    co_await std::move(task);
}

QCoro::Task<void> PostgresSqlTab::setPermission()
{
    ApiClient* client = page_->client();
    const QString id = page_->instance().id;
    auto task = runGrant(QStringLiteral("Assign permissions"), QStringLiteral("Target database"),
        [client, id](Grant g) { return client->postgresSetPermission(id, g.user, g.database, g.permission); });
    co_await std::move(task);
}

QCoro::Task<void> PostgresSqlTab::setConnectionLimit()
{
    using namespace postgres_admin;
    QPointer<PostgresSqlTab> guard(this);
    auto first = askText(
        page_, QStringLiteral("Connection limit"), QStringLiteral("Database"), page_->instance().databaseName);
    const std::optional<QString> database = co_await std::move(first);
    if (!guard || !database)
        co_return;
    auto second = askText(page_, QStringLiteral("Connection limit"), QStringLiteral("-1 for unlimited"));
    const std::optional<QString> answer = co_await std::move(second);
    if (!guard || !answer)
        co_return;
    // A whole number with an optional sign; no range is checked here.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern admits only digits with an optional sign. toLongLong then still fails for values
    // beyond the qint64 range, such as "99999999999999999999", so both cases end in the same
    // message.
    bool ok = whole.match(*answer).hasMatch();
    const qint64 limit = ok ? answer->toLongLong(&ok) : 0;
    if (!ok) {
        page_->message(QStringLiteral("Enter a valid number"));
        co_return;
    }
    ApiClient* client = page_->client();
    const QString id = page_->instance().id;
    // The answer is copied into a plain QString so the lambda owns its own value.
    const QString d = *database;
    // The questions were asked before runChange, so only the sending step is passed.
    auto task = page_->runChange({}, [client, id, d, limit]() -> QCoro::Task<PageActionResult> {
        auto request = client->postgresSetConnectionLimit(id, d, limit);
        co_await std::move(request);
        co_return PageActionResult{};
    });
    co_await std::move(task);
}
