// The "SQL & admin" tab of the Postgres administration page: one SQL text run against one logical
// database, its CSV result shown line by line, copied or downloaded, and the user administration.
#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/run_detached.h"
#include "features/databases/csv_line_model.h"
#include "features/databases/database_widgets.h"
#include "features/databases/postgres_admin_screen.h"
#include "features/databases/query_download_io.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/plain_text.h"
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

namespace postgres_sql_console {
namespace {

// Caps the result list's height in showResult: up to this many lines are shown at once, and longer
// results scroll.
constexpr int visibleResultLines = 20;

// Builds the outlined buttons of this tab. The label doubles as the object name, and auto-default
// is off so the button is never picked as the default button pressed by Enter.
QPushButton* outlinedButton(const char* icon, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(
        AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary), plainMenuText(label), parent);
    button->setObjectName(label);
    button->setAutoDefault(false);
    return button;
}

} // namespace
} // namespace postgres_sql_console

// Builds the tab and stores its widgets in the screen's members: database_, sql_, runSql_,
// resultBox_, resultModel_, resultView_ and adminButtons_. showResult, runSql, copyResult and the
// administration methods read those members, so this must run before any of them.
QWidget* PostgresAdminScreen::buildSqlTab()
{
    using namespace postgres_sql_console;
    const ColorScheme& c = AppTheme::current().colors;
    auto* page = new QScrollArea;
    page->setObjectName(QStringLiteral("SQL & admin"));
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new CentredCanvas(1100, page);
    QVBoxLayout* column = content->column();
    column->setSpacing(10);
    column->addWidget(AppText::label(QStringLiteral("SQL console"), AppText::titleMedium(), content));

    auto* databaseField = new TextField(QStringLiteral("Database"), content);
    databaseField->setObjectName(QStringLiteral("Database"));
    database_ = databaseField->edit();
    // The placeholder shows the instance's database name. An empty field is still sent as an
    // empty, trimmed name by runSql.
    database_->setPlaceholderText(instance_.databaseName);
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
    // Fixed pixels added to the summed line heights for the editor's frame and padding. With a
    // line spacing of 17 and five lines, the height is 85 plus this amount.
    const int chrome = 2 * 8 + 2 * sql_->frameWidth() + 8;
    // Five lines at least, growing with the text up to twelve.
    auto fitSql = [this, line, chrome] {
        // The line count is clamped to between 5 and 12. A one-line query still gets five lines of
        // room, and a 30-line script gets twelve and scrolls.
        const int lines = std::clamp(sql_->document()->lineCount(), 5, 12);
        sql_->setFixedHeight(line * lines + chrome);
    };
    fitSql();
    // Refits on every edit, so the editor grows and shrinks while typing.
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
    // Enabled only when the page may manage the instance and no change is running.
    runSql_->setEnabled(manage_ && !busy_);
    // runDetached starts the coroutine without the click handler awaiting it.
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
    connect(copy, &QToolButton::clicked, this, &PostgresAdminScreen::copyResult);
    resultHeader->addWidget(copy);
    resultColumn->addLayout(resultHeader);
    QPushButton* download = outlinedButton("download", QStringLiteral("Download CSV"), resultBox_);
    connect(download, &QPushButton::clicked, this, [this] { runDetached(downloadResult()); });
    resultColumn->addWidget(download, 0, Qt::AlignLeft);
    // The model is parented to the screen rather than the view. It lives as long as the page and
    // keeps the result text.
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
    // Passes one character cell, the width of 'M' by the line spacing plus 2, to the model.
    // showResult later reads the row height back through SizeHintRole.
    resultModel_->setCharSize(QSize(fm.horizontalAdvance(QLatin1Char('M')), fm.lineSpacing() + 2));
    resultView_->setModel(resultModel_);
    // Ctrl+C copies the selected lines, in their order.
    auto* copyLines = new QAction(QStringLiteral("Copy lines"), resultView_);
    copyLines->setShortcut(QKeySequence::Copy);
    // WidgetShortcut keeps Ctrl+C scoped to the list when it has focus, so copying in the SQL
    // editor still copies the editor's own selection.
    copyLines->setShortcutContext(Qt::WidgetShortcut);
    resultView_->addAction(copyLines);
    resultView_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(copyLines, &QAction::triggered, this, [this] {
        QModelIndexList rows = resultView_->selectionModel()->selectedRows();
        std::sort(
            rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        QStringList lines;
        for (const QModelIndex& index : std::as_const(rows))
            lines << resultModel_->line(index.row());
        // An empty selection leaves the clipboard as it was.
        if (!lines.isEmpty())
            QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    resultColumn->addWidget(resultView_);
    // Hidden until the first result arrives; showResult shows it.
    resultBox_->hide();
    column->addWidget(resultBox_);

    // Without manage, no administration section is built and adminButtons_ stays empty.
    if (manage_) {
        auto* divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;").arg(c.outlineVariant.name()));
        column->addSpacing(8);
        column->addWidget(divider);
        column->addWidget(AppText::label(QStringLiteral("Administration"), AppText::titleMedium(), content));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        QPushButton* user = outlinedButton("person_add", QStringLiteral("Create user"), content);
        QPushButton* permission = outlinedButton("admin_panel_settings", QStringLiteral("Assign permissions"), content);
        QPushButton* limit = outlinedButton("settings_ethernet", QStringLiteral("Set connection limit"), content);
        connect(user, &QPushButton::clicked, this, [this] { runDetached(createUser()); });
        connect(permission, &QPushButton::clicked, this, [this] { runDetached(setPermission()); });
        connect(limit, &QPushButton::clicked, this, [this] { runDetached(setConnectionLimit()); });
        for (QPushButton* b : {user, permission, limit}) {
            adminButtons_.append(b);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    column->addStretch(1);
    page->setWidget(content);
    return page;
}

void PostgresAdminScreen::showResult()
{
    using namespace postgres_sql_console;
    // The box is visible exactly when a result is held. Without one, the model keeps its previous
    // text.
    resultBox_->setVisible(result_.has_value());
    if (!result_)
        return;
    resultModel_->setText(*result_);
    // Between 1 and visibleResultLines rows are sized. A 3-line CSV gets 3 rows, a 500-line CSV
    // gets 20, and a model with no rows still gets room for one.
    const int rows = std::clamp(resultModel_->rowCount(), 1, visibleResultLines);
    const int lineHeight = resultModel_->data(resultModel_->index(0), Qt::SizeHintRole).toSize().height();
    const int scrollBar = resultView_->horizontalScrollBar()->sizeHint().height();
    // The row height is floored at 18 pixels in case the size hint is smaller or empty. Room is
    // added for the frame, 8 pixels of padding and the horizontal scroll bar. Example: height 19,
    // 3 rows, frame 1, scroll bar 12 gives 57 + 2 + 8 + 12 = 79.
    resultView_->setFixedHeight(std::max(lineHeight, 18) * rows + 2 * resultView_->frameWidth() + 8 + scrollBar);
}

QCoro::Task<void> PostgresAdminScreen::runSql()
{
    // The SQL goes as typed; the database name without surrounding white space.
    const QString sql = sql_->toPlainText();
    const QString database = database_->text().trimmed();
    ApiClient* client = client_;
    const QString id = instance_.id;
    // The second callback receives the CSV text. It replaces any earlier result and redraws the
    // result box.
    auto task = run(
        [client, id, sql, database]() -> QCoro::Task<QString> {
            auto request = client->postgresQuery(id, sql, database);
            co_return co_await std::move(request);
        },
        [this](const QString& csv) {
            result_ = csv;
            showResult();
        });
    co_await std::move(task);
}

void PostgresAdminScreen::copyResult()
{
    // Without a result there is nothing to copy and no message is shown.
    if (!result_)
        return;
    QGuiApplication::clipboard()->setText(*result_);
    message(QStringLiteral("CSV copied"));
}

QCoro::Task<void> PostgresAdminScreen::downloadResult()
{
    if (!result_)
        co_return;
    // The screen may be destroyed while the download is awaited, so each message is shown only if
    // the guard still points at it.
    QPointer<PostgresAdminScreen> guard(this);
    // The text is copied before awaiting, so a new query result arriving meanwhile does not change
    // what is written.
    const QString text = *result_;
    // The file name is derived from the current time in milliseconds.
    const QString name = resultFileName(QDateTime::currentMSecsSinceEpoch());
    try {
        auto task = downloadQueryCsv(text, name);
        const QString path = co_await std::move(task);
        if (guard)
            message(QStringLiteral("CSV downloaded to ") + path);
    } catch (const std::exception& e) {
        if (guard)
            message(QStringLiteral("Could not download CSV: ") + errorMessage(e));
    } catch (...) {
        if (guard)
            message(QStringLiteral("Could not download CSV"));
    }
}

// Asks three questions in order: user name, database (passed the instance's database name as a
// third argument), then the permission. If any answer is empty or the screen is gone, no further
// question is asked and nullopt is returned.
QCoro::Task<std::optional<PostgresAdminScreen::Grant>> PostgresAdminScreen::askGrant(
    QString userTitle, QString databaseTitle)
{
    QPointer<PostgresAdminScreen> guard(this);
    auto first = ask(userTitle, QStringLiteral("Username"));
    const std::optional<QString> user = co_await std::move(first);
    if (!guard || !user)
        co_return std::nullopt;
    auto second = ask(databaseTitle, QStringLiteral("Database"), instance_.databaseName);
    const std::optional<QString> database = co_await std::move(second);
    if (!guard || !database)
        co_return std::nullopt;
    auto third = permissionChoice();
    const std::optional<QString> permission = co_await std::move(third);
    if (!guard || !permission)
        co_return std::nullopt;
    co_return Grant{*user, *database, *permission};
}

QCoro::Task<void> PostgresAdminScreen::createUser()
{
    QPointer<PostgresAdminScreen> guard(this);
    // Only the dialog titles differ from setPermission; the three answers come back as one Grant.
    auto questions = askGrant(QStringLiteral("Create user"), QStringLiteral("User database"));
    const std::optional<Grant> grant = co_await std::move(questions);
    if (!guard || !grant)
        co_return;
    ApiClient* client = client_;
    const QString id = instance_.id;
    // The grant is copied into the request lambda, so the request does not depend on this frame or
    // the screen.
    const Grant g = *grant;
    auto task = run([client, id, g]() -> QCoro::Task<QString> {
        auto request = client->postgresCreateUser(id, g.user, g.database, g.permission);
        co_await std::move(request);
        // The request's own result is discarded; this fixed text is what the task completes with.
        co_return QStringLiteral("User created. Reveal its password in the database Credentials section.");
    });
    co_await std::move(task);
}

QCoro::Task<void> PostgresAdminScreen::setPermission()
{
    QPointer<PostgresAdminScreen> guard(this);
    auto questions = askGrant(QStringLiteral("Assign permissions"), QStringLiteral("Target database"));
    const std::optional<Grant> grant = co_await std::move(questions);
    if (!guard || !grant)
        co_return;
    ApiClient* client = client_;
    const QString id = instance_.id;
    const Grant g = *grant;
    auto task = run([client, id, g]() -> QCoro::Task<QString> {
        auto request = client->postgresSetPermission(id, g.user, g.database, g.permission);
        co_await std::move(request);
        // Unlike createUser, this completes with an empty text.
        co_return QString();
    });
    co_await std::move(task);
}

QCoro::Task<void> PostgresAdminScreen::setConnectionLimit()
{
    QPointer<PostgresAdminScreen> guard(this);
    auto first = ask(QStringLiteral("Connection limit"), QStringLiteral("Database"), instance_.databaseName);
    const std::optional<QString> database = co_await std::move(first);
    if (!guard || !database)
        co_return;
    // Asked only after a database was given; cancelling either question ends the change without a
    // request.
    auto second = ask(QStringLiteral("Connection limit"), QStringLiteral("-1 for unlimited"));
    const std::optional<QString> answer = co_await std::move(second);
    if (!guard || !answer)
        co_return;
    // A whole number with an optional sign; no range is checked here.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = whole.match(*answer).hasMatch();
    // toLongLong runs only after the pattern matched. It can still fail on overflow: a 25-digit
    // number matches the pattern but leaves ok false, so "Enter a valid number" is shown.
    const qint64 limit = ok ? answer->toLongLong(&ok) : 0;
    if (!ok) {
        message(QStringLiteral("Enter a valid number"));
        co_return;
    }
    ApiClient* client = client_;
    const QString id = instance_.id;
    const QString d = *database;
    // The limit is captured as a 64-bit value along with the database name and instance id.
    auto task = run([client, id, d, limit]() -> QCoro::Task<QString> {
        auto request = client->postgresSetConnectionLimit(id, d, limit);
        co_await std::move(request);
        co_return QString();
    });
    co_await std::move(task);
}
