/*
 * A dialog that asks the control plane for a single-use enrollment token and shows a shell command
 * that installs an agent with it. content_ is a stack with three pages: 0 the error, 1 a spinner,
 * 2 the ready page. showState picks a page from error_ and token_ and, once a token is present,
 * rebuilds the hint, the command and the expiry from os_ and runtime_. The constructor starts
 * requestToken, and the segmented buttons call setOs and setRuntime, which render again.
 * installCommand and hint depend only on their arguments.
 */
#include "features/servers/add_server_dialog.h"

#include "api/run_detached.h"
#include "api/servers_api.h"
#include "features/servers/copyable_command.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace add_server_dialog {
namespace {

// A single-choice segmented control; each segment carries its value as the button's "value" property.
QWidget* segmented(
    QButtonGroup* group, const QList<std::pair<QString, QString>>& segments, const QString& current, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only one segment of a group can be checked at a time.
    group->setExclusive(true);
    for (const auto& [label, value] : segments) {
        auto* button = new QPushButton(label, box);
        AppTheme::setRole(button, "segment");
        button->setCheckable(true);
        // The segment whose value matches current starts checked; when none matches, none is
        // checked.
        button->setChecked(value == current);
        button->setProperty("value", value);
        // Without this, a focused segment could become the dialog's default and take Return.
        button->setAutoDefault(false);
        group->addButton(button);
        row->addWidget(button);
    }
    row->addStretch(1);
    return box;
}

// The token as one word of a POSIX shell, which runs the command on every offered system (Linux,
// macOS's Terminal, the WSL2 distribution on Windows): a plain token stays as it is, any other is
// single-quoted, so that none of its characters can end the word or start another command.
QString shellWord(const QString& text)
{
    // Tokens built only from these characters pass through unquoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._:/=+@,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString quoted = text;
    // Each quote becomes '\'' (close the quote, an escaped quote, reopen), so a'b turns into
    // 'a'\''b'. An empty token fails the + match and becomes ''.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace
} // namespace add_server_dialog

AddServerDialog::AddServerDialog(ApiClient* client, QWidget* parent)
    : QDialog(parent)
    , client_(client)
{
    using add_server_dialog::segmented;
    const ColorScheme& c = AppTheme::current().colors;
    setWindowTitle(QStringLiteral("Add server"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QStackedWidget(scroll);
    // Beside the dialog's margins and the scroll bar.
    content_->setFixedWidth(dialogColumnWidth(parent, 560, 2 * 24 + scroll->verticalScrollBar()->sizeHint().width()));

    errorLabel_ = AppText::label(QString(), AppText::bodyMedium().withColor(QColor::fromRgba(0xFFF0625A)), content_);
    errorLabel_->setObjectName(QStringLiteral("dialogError"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // showState relies on this page order: the error label is page 0.
    content_->addWidget(errorLabel_);

    auto* waiting = new QWidget(content_);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->setContentsMargins(24, 24, 24, 24);
    waitingLayout->addWidget(new ProgressSpinner(36, waiting), 0, Qt::AlignCenter);
    content_->addWidget(waiting);

    auto* ready = new QWidget(content_);
    auto* col = new QVBoxLayout(ready);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto* intro = AppText::label(QStringLiteral("Choose the machine running your containers. The token is single-use."),
        AppText::bodyMedium(), ready);
    intro->setWordWrap(true);
    col->addWidget(intro);
    osGroup_ = new QButtonGroup(this);
    // For the system, value and label are the same word.
    col->addWidget(segmented(osGroup_,
        {{QStringLiteral("Linux"), QStringLiteral("Linux")}, {QStringLiteral("macOS"), QStringLiteral("macOS")},
            {QStringLiteral("Windows"), QStringLiteral("Windows")}},
        os_, ready));
    runtimeGroup_ = new QButtonGroup(this);
    col->addWidget(segmented(runtimeGroup_,
        {{QStringLiteral("Docker"), QStringLiteral("docker")}, {QStringLiteral("Podman"), QStringLiteral("podman")}},
        runtime_, ready));
    hint_ = AppText::label(QString(), AppText::bodySmall().withColor(c.onSurfaceVariant), ready);
    hint_->setWordWrap(true);
    col->addWidget(hint_);
    command_ = new CopyableCommand(QString(), ready);
    col->addWidget(command_);
    // Cancels part of the layout's 12 spacing so the note sits 8 below the command.
    col->addSpacing(8 - 12);
    auto* note
        = AppText::label(QStringLiteral("Replace <control-plane-host> with the gRPC host reachable from this machine."),
            AppText::bodySmall(), ready);
    // Plain text keeps <control-plane-host> from being taken for a markup tag and dropped.
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    col->addWidget(note);
    col->addSpacing(8 - 12);
    expires_ = AppText::label(QString(), AppText::bodySmall(), ready);
    col->addWidget(expires_);
    col->addStretch(1);
    content_->addWidget(ready);
    scroll->setWidget(content_);
    layout->addWidget(scroll, 1);

    connect(osGroup_, &QButtonGroup::buttonClicked, this,
        [this](QAbstractButton* b) { setOs(b->property("value").toString()); });
    connect(runtimeGroup_, &QButtonGroup::buttonClicked, this,
        [this](QAbstractButton* b) { setRuntime(b->property("value").toString()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    AppTheme::setRole(close, "text");
    close->setAutoDefault(false);
    // The dialog's one button; it has no field that Return would submit.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Neither a token nor an error is present yet, so this shows the spinner page.
    showState();
    runDetached(requestToken());
}

QString AddServerDialog::installCommand(const QString& token, const QString& os, const QString& runtime)
{
    const bool mac = os == QLatin1String("macOS");
    // macOS fetches its own script and runs it without sudo; the others use install-agent.sh piped
    // to sudo sh. Only the token is quoted, as the runtime is one of two fixed values. Linux with
    // Docker ends: "| sudo sh -s -- --server=<control-plane-host>:8443 --token=TOKEN
    // --runtime=docker".
    return QStringLiteral("curl -fsSL ") + QStringLiteral(VORNICK_INSTALL_SCRIPT_BASE) + QStringLiteral("/")
        + (mac ? QStringLiteral("install-agent-macos.sh") : QStringLiteral("install-agent.sh")) + QStringLiteral(" | ")
        + (mac ? QString() : QStringLiteral("sudo "))
        + QStringLiteral("sh -s -- --server=<control-plane-host>:8443 --token=") + add_server_dialog::shellWord(token)
        + QStringLiteral(" --runtime=") + runtime;
}

QString AddServerDialog::hint(const QString& os, const QString& runtime)
{
    const bool mac = os == QLatin1String("macOS");
    // Podman is checked first, so macOS with Podman gets the Podman text.
    if (runtime == QLatin1String("podman")) {
        return mac ? QStringLiteral("Install Podman, then run podman machine init and podman machine start. Run the "
                                    "command below without sudo. Add --allow-builds to enable image builds.")
                   : QStringLiteral("Install Podman on Linux (inside WSL2 for Windows) with systemd enabled. This "
                                    "command enables the rootful Podman socket. Add --allow-builds to enable image "
                                    "builds.");
    }
    if (mac)
        return QStringLiteral("Install Docker CLI and Colima, then run colima start. Run the command below in Terminal "
                              "without sudo. Builds are disabled until you add --allow-builds.");
    if (os == QLatin1String("Windows"))
        return QStringLiteral("Run this command inside an Ubuntu WSL2 distribution with Docker Engine and systemd "
                              "enabled. It does not install Docker Engine.");
    // Linux, and any system value not matched above.
    return QStringLiteral("Run this on a Linux machine with Docker Engine installed and running. Builds are disabled "
                          "until you add --allow-builds.");
}

void AddServerDialog::setOs(const QString& os)
{
    os_ = os;
    // Re-syncs the checked segment to os, so a direct call also updates the buttons.
    for (QAbstractButton* b : osGroup_->buttons())
        b->setChecked(b->property("value").toString() == os);
    showState();
}

void AddServerDialog::setRuntime(const QString& runtime)
{
    runtime_ = runtime;
    for (QAbstractButton* b : runtimeGroup_->buttons())
        b->setChecked(b->property("value").toString() == runtime);
    showState();
}

QString AddServerDialog::errorText() const
{
    return error_.value_or(QString());
}

QString AddServerDialog::hintText() const
{
    return hint_->text();
}

QCoro::Task<void> AddServerDialog::requestToken()
{
    QPointer<AddServerDialog> guard(this);
    // Both are cleared so that showState shows the spinner page while the request runs.
    token_.reset();
    error_.reset();
    showState();
    try {
        EnrollmentToken token = co_await client_->createEnrollmentToken();
        // The dialog may have been closed and deleted during the request; nothing is stored then.
        if (!guard)
            co_return;
        token_ = std::move(token);
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        // The global errorText, not this class's errorText() accessor, turns the exception into
        // text.
        error_ = QStringLiteral("Failed to generate token: ") + ::errorText(e);
    }
    showState();
}

void AddServerDialog::showState()
{
    // An error takes precedence over everything else.
    if (error_) {
        errorLabel_->setText(*error_);
        content_->setCurrentWidget(errorLabel_);
        return;
    }
    if (!token_) {
        content_->setCurrentIndex(1);
        return;
    }
    hint_->setText(hint(os_, runtime_));
    command_->setCommand(installCommand(token_->token, os_, runtime_));
    // The expiry shown is formatted from the token's own expiresAt.
    expires_->setText(QStringLiteral("Token expires: ") + formatExactTimestamp(token_->expiresAt));
    content_->setCurrentIndex(2);
    // The command and its hint arrive after the dialog opened, and a longer hint may follow: room for
    // them rather than a scroll bar.
    if (isVisible())
        growDialogToContent(this);
}
