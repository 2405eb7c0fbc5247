/*
 * Streams one image build's log over a web socket into a read-only text view, keeping only a
 * bounded tail, and shows the build's facts together with push and cancel actions. BuildLogBuffer
 * holds the kept output: append() splits text into lines capped at maxLineLength, trim() drops the
 * oldest lines beyond capacity_, and text() joins them after an optional cut notice.
 * BuildLogStream turns each socket frame into a fresh build snapshot, a log piece or a status
 * ping, and ignores log pieces whose sequence numbers it has already seen. BuildLogsScreen
 * collects appended pieces in pending_ and writes them to the view on a 16 ms single-shot timer, a
 * bounded number of lines per tick, or rewrites the whole view after a reset. When the stream
 * ends, the screen re-reads the build and reports lost output only if the build is unfinished.
 */
#include "features/deployments/build_logs_screen.h"

#include "api/api_exception.h"
#include "api/builds_api.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "features/deployments/deployment_status_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flow_layout.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebSocket>

namespace build_logs_screen {

// The failed-build tone doubles as the color of error text on this screen.
const QColor buildFailedColor = toneColor(StatusTone::Failed);

QLabel* errorLabel(QWidget* parent)
{
    auto* label = AppText::label(QString(), AppText::bodyMedium().withColor(buildFailedColor), parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

} // namespace build_logs_screen

using namespace build_logs_screen;

// ---- kept output

const QString BuildLogBuffer::cutNotice = QStringLiteral("[earlier output was cut; the newest %1 lines are kept]");

// Everything is cleared first, so the given text is kept as if it were the only output so far, and
// the cut flag starts false.
void BuildLogBuffer::reset(const QString& text)
{
    lines_.clear();
    partial_.clear();
    held_ = 0;
    cut_ = false;
    append(text);
}

// The return value is what was kept, with a line break wherever a line ended, forced splits
// included. With partial_ holding 3 characters and room for 5 more, a 9-character run with no
// newline puts 5 into the line, ends it, and starts a new unfinished line with the other 4.
QString BuildLogBuffer::append(const QString& text)
{
    QString kept;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), from);
        const qsizetype stop = nl < 0 ? text.size() : nl;
        const qsizetype room = maxLineLength - partial_.size();
        // The rest of this line does not fit in what is left of the line length.
        if (stop - from > room) {
            // The line is full before its end: it ends here and the output goes on in a new one.
            qsizetype take = room;
            // Splitting between a high surrogate and its partner would break the character, so the
            // pair moves to the next line instead.
            if (take > 0 && text[from + take - 1].isHighSurrogate())
                --take;
            const QString piece = text.mid(from, take);
            partial_ += piece;
            held_ += take;
            // std::exchange moves the full line into lines_ and leaves partial_ empty for the rest
            // of the text.
            lines_.push_back(std::exchange(partial_, QString()));
            kept += piece;
            kept += QLatin1Char('\n');
            from += take;
            continue;
        }
        const QString piece = text.mid(from, stop - from);
        held_ += piece.size();
        kept += piece;
        // With no newline left, the text stays in partial_ as the unfinished last line, and the
        // next append() continues it.
        if (nl < 0) {
            partial_ += piece;
            break;
        }
        // A newline finishes the line: whatever partial_ held, followed by this piece.
        lines_.push_back(partial_ + piece);
        partial_.clear();
        kept += QLatin1Char('\n');
        from = nl + 1;
    }
    trim();
    return kept;
}

void BuildLogBuffer::trim()
{
    // Only finished lines count toward capacity_; the unfinished partial_ is never dropped. Once
    // set, cut_ stays true until reset().
    while (int(lines_.size()) > capacity_) {
        held_ -= lines_.front().size();
        lines_.pop_front();
        cut_ = true;
    }
}

QString BuildLogBuffer::text() const
{
    QString out;
    // The reserve covers the characters held, one newline per line, and 80 more for the notice.
    out.reserve(held_ + qsizetype(lines_.size()) + 80);
    if (cut_)
        out += cutNotice.arg(capacity_) + QLatin1Char('\n');
    for (const QString& line : lines_) {
        out += line;
        out += QLatin1Char('\n');
    }
    // The unfinished line comes last, with no newline after it.
    out += partial_;
    return out;
}

BuildLogStream::Effect BuildLogStream::apply(const QString& frame, QString* appended)
{
    BuildStreamFrame f;
    try {
        f = BuildStreamFrame::fromFrame(frame);
    } catch (const std::exception&) {
        return Effect::None; // not a frame of this stream: skipped
    }
    // A build frame replaces the whole record and the whole log. lastSeq_ takes the snapshot's
    // logSeq, so pieces already contained in the snapshot are dropped when they arrive.
    if (f.type == QLatin1String("build") && f.build) {
        build_ = *f.build;
        log_.reset(build_.log);
        build_.log.clear(); // the buffer holds it
        lastSeq_ = f.logSeq;
        return Effect::Reset;
    }
    if (f.type == QLatin1String("log")) {
        // After a snapshot with logSeq 40, a log frame with seq 40 is skipped and one with 41 is
        // appended.
        if (f.seq <= lastSeq_)
            return Effect::None;
        lastSeq_ = f.seq;
        const QString kept = log_.append(f.text);
        // appended may be null when the caller does not need the kept text.
        if (appended)
            *appended = kept;
        return Effect::Appended;
    }
    // A status frame carries nothing to apply here; the screen re-reads the build instead.
    if (f.type == QLatin1String("status"))
        return Effect::Refresh;
    return Effect::None;
}

// ---- page

BuildLogsScreen::BuildLogsScreen(ApiClient* client, ImageBuild build, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
    , stream_(std::move(build))
    , frameTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("buildLogsScreen"));
    frameTimer_->setSingleShot(true);
    // Frames that arrive within one interval are drawn by a single flush.
    frameTimer_->setInterval(16);
    connect(frameTimer_, &QTimer::timeout, this, &BuildLogsScreen::flush);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, QStringLiteral("Build: ") + stream_.build().service, true));

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(16, 12, 16, 8);
    topLayout->setSpacing(8);
    facts_ = new QWidget(top);
    facts_->setObjectName(QStringLiteral("buildFacts"));
    factsFlow_ = new FlowLayout(facts_, 8, 8);
    factsFlow_->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(facts_);
    statusMessage_ = AppText::label(QString(), AppText::bodyMedium(), top);
    statusMessage_->setWordWrap(true);
    topLayout->addWidget(statusMessage_);
    published_ = AppText::label(QString(), AppText::bodyMedium(), top);
    published_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    published_->hide();
    topLayout->addWidget(published_);
    error_label_ = errorLabel(top);
    error_label_->setObjectName(QStringLiteral("buildError"));
    topLayout->addWidget(error_label_);
    layout->addWidget(top);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    cutNotice_
        = AppText::label(BuildLogBuffer::cutNotice.arg(BuildLogBuffer::lineCapacity), AppText::bodySmall(), this);
    cutNotice_->setContentsMargins(16, 4, 16, 0);
    cutNotice_->hide();
    layout->addWidget(cutNotice_);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("buildLog"));
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view_->setFrameShape(QFrame::NoFrame);
    // Without wrapping, each log line is exactly one block, which the block limit below relies on.
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setUndoRedoEnabled(false);
    // One block per line, and one for the unfinished last line.
    view_->setMaximumBlockCount(BuildLogBuffer::lineCapacity + 1);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    view_->setFont(mono);
    view_->setPlaceholderText(QStringLiteral("Waiting for build output…"));
    layout->addWidget(view_, 1);

    redrawFacts();
    // The facts are drawn from the initial build record before the stream opens.
    connectStream();
}

BuildLogsScreen::~BuildLogsScreen()
{
    if (socket_) {
        // Disconnecting first keeps the abort's error and disconnected signals from reaching
        // onStreamEnded() while the screen is being destroyed.
        socket_->disconnect(this);
        socket_->abort();
    }
}

void BuildLogsScreen::connectStream()
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, &BuildLogsScreen::onFrame);
    // Both an error and a disconnect end the stream; onStreamEnded() acts only on the first.
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError error) { onStreamEnded(streamFailureText(socket, error)); });
    connect(socket, &QWebSocket::disconnected, this, [this] { onStreamEnded(QStringLiteral("the stream ended")); });
    // The socket is opened only after all its signals are connected, so no early frame or error is
    // missed.
    socket->open(client_->buildStreamUri(stream_.build().id));
}

void BuildLogsScreen::onFrame(const QString& frame)
{
    QString appended;
    switch (stream_.apply(frame, &appended)) {
    case BuildLogStream::Effect::None:
        return;
    case BuildLogStream::Effect::Reset:
        // Pending pieces belong to the old log, so they are dropped; the next flush rewrites the
        // view from the buffer.
        resetPending_ = true;
        pending_.clear();
        redrawFacts();
        break;
    case BuildLogStream::Effect::Appended:
        // While a rewrite is pending, the piece is already in the buffer and will be shown by it,
        // so nothing is queued.
        if (!resetPending_) {
            pending_ += appended;
            // More waiting than the log keeps: show what it keeps instead.
            if (pending_.size() > pendingLimit) {
                resetPending_ = true;
                pending_.clear();
            }
        }
        break;
    case BuildLogStream::Effect::Refresh:
        runDetached(refreshBuild());
        // Returning here skips the timer, because a status frame brings nothing to draw.
        return;
    }
    // The timer is started only when idle; restarting it on every frame would keep delaying the
    // flush during a steady stream.
    if (!frameTimer_->isActive())
        frameTimer_->start();
}

void BuildLogsScreen::flush()
{
    QScrollBar* bar = view_->verticalScrollBar();
    // The scroll position is saved first, because rewriting or appending text moves it.
    const int kept = bar->value();
    if (resetPending_) {
        resetPending_ = false;
        pending_.clear();
        const BuildLogBuffer& log = stream_.log();
        QString text = log.text();
        if (log.isCut())
            text.remove(0, text.indexOf(QLatin1Char('\n')) + 1);
        view_->setPlainText(text);
    } else if (!pending_.isEmpty()) {
        // A burst goes in over several frames, so that no frame holds the UI thread for long.
        qsizetype cut = 0;
        // The loop finds the end of the linesPerFrame-th line. With a limit of 2 and three lines
        // pending, take stops just after the second newline; with fewer newlines than the limit,
        // cut becomes -1 and everything goes in, unfinished tail included.
        for (int lines = 0; lines < linesPerFrame && cut >= 0; ++lines) {
            cut = pending_.indexOf(QLatin1Char('\n'), cut);
            if (cut >= 0)
                ++cut;
        }
        const qsizetype take = cut < 0 ? pending_.size() : cut;
        // A cursor of its own places the text at the end whatever the user has selected.
        QTextCursor end(view_->document());
        end.movePosition(QTextCursor::End);
        end.insertText(pending_.left(take));
        pending_.remove(0, take);
        // The timer is re-armed until the queue is drained.
        if (!pending_.isEmpty())
            frameTimer_->start();
    }
    cutNotice_->setVisible(stream_.log().isCut());
    if (copy_)
        copy_->setEnabled(!stream_.log().isEmpty());
    // When following, the view jumps to the bottom; otherwise the saved position is restored.
    if (follow_)
        scrollToEnd();
    else
        bar->setValue(kept);
}

void BuildLogsScreen::scrollToEnd()
{
    // Calls that come from the deferred toggle handler end here if following was turned off in the
    // meantime.
    if (!follow_)
        return;
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void BuildLogsScreen::onStreamEnded(QString why)
{
    // Only the first end counts, and the socket is not reopened here, so later signals change
    // nothing.
    if (streamEnded_)
        return;
    streamEnded_ = true;
    runDetached(streamEnded(std::move(why)));
}

QCoro::Task<void> BuildLogsScreen::streamEnded(QString why)
{
    QPointer<BuildLogsScreen> guard(this);
    // A build that finished closes its stream: only an unfinished one has lost its output.
    co_await refreshBuild();
    // If the re-read failed, the build record shown before decides whether the loss is reported.
    if (!guard || stream_.build().isFinished())
        co_return;
    error_ = QStringLiteral("Live output disconnected: ") + why;
    redrawFacts();
}

QCoro::Task<void> BuildLogsScreen::refreshBuild()
{
    QPointer<BuildLogsScreen> guard(this);
    const QString id = stream_.build().id;
    try {
        ImageBuild build = co_await client_->getBuild(id);
        if (!guard)
            co_return;
        build.log.clear(); // the stream's log stands
        stream_.setBuild(std::move(build));
        redrawFacts();
    } catch (const std::exception&) {
        // A failed re-read keeps the record shown.
    }
}

QCoro::Task<void> BuildLogsScreen::cancel()
{
    QPointer<BuildLogsScreen> guard(this);
    // cancelling_ disables the Cancel button while the request runs.
    cancelling_ = true;
    redrawFacts();
    const QString id = stream_.build().id;
    try {
        co_await client_->cancelBuild(id);
        if (!guard)
            co_return;
        // The re-read brings the status that the cancel produced.
        co_await refreshBuild();
    } catch (const std::exception& e) {
        if (guard)
            error_ = QStringLiteral("Could not cancel build: ") + ::errorText(e);
    }
    if (!guard)
        co_return;
    // cancelling_ is cleared after success or failure alike, and the facts are redrawn with the
    // error, if any.
    cancelling_ = false;
    redrawFacts();
}

QCoro::Task<void> BuildLogsScreen::push()
{
    QPointer<BuildLogsScreen> guard(this);
    pushing_ = true;
    // A new push starts with no earlier error shown.
    error_.reset();
    redrawFacts();
    try {
        const QList<Registry> registries = co_await client_->listRegistries();
        if (!guard)
            co_return;
        if (registries.isEmpty()) {
            // Without a registry there is nothing to choose, so no dialog is shown.
            error_ = QStringLiteral("Add a registry in Images → Registries first.");
        } else {
            QPointer<PushBuildDialog> dialog = new PushBuildDialog(stream_.build(), registries, this);
            const int answer = co_await showDialog(dialog);
            // The choices are read while the dialog still exists, because it is deleted right
            // after.
            const QString registryId = dialog ? dialog->registryId() : QString();
            const QString repository = dialog ? dialog->repository() : QString();
            if (dialog)
                dialog->deleteLater();
            if (!guard)
                co_return;
            if (answer == QDialog::Accepted) {
                const QString id = stream_.build().id;
                const QString ref = co_await client_->pushBuild(id, registryId, repository);
                if (!guard)
                    co_return;
                // The published reference appears under the facts once redrawFacts() runs below.
                publishedAs_ = ref;
            }
        }
    } catch (const std::exception& e) {
        if (guard)
            error_ = QStringLiteral("Could not push image: ") + ::errorText(e);
    }
    if (!guard)
        co_return;
    // pushing_ is cleared whether the push succeeded, failed or was declined in the dialog.
    pushing_ = false;
    redrawFacts();
}

void BuildLogsScreen::redrawFacts()
{
    const ImageBuild& b = stream_.build();
    // The facts are rebuilt whole on every call; copy_ then points at the new Copy button.
    while (QLayoutItem* item = factsFlow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // A build with no status yet shows as "queued".
    const QString status = b.status.isEmpty() ? QStringLiteral("queued") : b.status;
    factsFlow_->addWidget(new StatusChip(status, facts_));
    factsFlow_->addWidget(AppText::label(QStringLiteral("Revision %1").arg(b.revision), AppText::bodyMedium(), facts_));
    if (!b.gitCommit.isEmpty()) {
        // A commit of 8 or more characters is shortened to its first 7, so a 40-character hash
        // shows 7; a shorter one shows whole.
        auto* commit
            = AppText::label(QStringLiteral("Commit ") + (b.gitCommit.size() < 8 ? b.gitCommit : b.gitCommit.left(7)),
                AppText::bodyMedium(), facts_);
        // The tooltip is HTML-escaped because Qt tooltips may render their text as rich text.
        commit->setToolTip(b.gitCommit.toHtmlEscaped());
        factsFlow_->addWidget(commit);
    }
    if (b.reused)
        factsFlow_->addWidget(AppText::label(QStringLiteral("Reused existing image"), AppText::bodyMedium(), facts_));
    const QColor ink = palette().color(QPalette::ButtonText);
    auto* copy = new QPushButton(AppIcons::icon("content_copy", ink), QStringLiteral("Copy log"), facts_);
    copy->setEnabled(!stream_.log().isEmpty());
    copy_ = copy;
    // The copied text is the buffer's, with the cut notice line first when output was cut.
    connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(stream_.log().text()); });
    factsFlow_->addWidget(copy);
    auto* follow = new QPushButton(QStringLiteral("Follow output"), facts_);
    AppTheme::setRole(follow, "chip");
    follow->setCheckable(true);
    follow->setChecked(follow_);
    connect(follow, &QPushButton::toggled, this, [this](bool on) {
        follow_ = on;
        if (on)
            QTimer::singleShot(0, this, [this] { scrollToEnd(); });
    });
    factsFlow_->addWidget(follow);
    // Push is offered only to managers and only for a succeeded build; Cancel, below, only to
    // managers and only for an unfinished build.
    if (manage_ && b.status == QLatin1String("succeeded")) {
        auto* pushButton = new QPushButton(AppIcons::icon("upload", ink),
            pushing_ ? QStringLiteral("Pushing…") : QStringLiteral("Push to registry"), facts_);
        pushButton->setEnabled(!pushing_);
        connect(pushButton, &QPushButton::clicked, this, [this] { runDetached(push()); });
        factsFlow_->addWidget(pushButton);
    }
    if (manage_ && !b.isFinished()) {
        auto* cancelButton = new QPushButton(AppIcons::icon("stop", ink), QStringLiteral("Cancel build"), facts_);
        cancelButton->setEnabled(!cancelling_);
        connect(cancelButton, &QPushButton::clicked, this, [this] { runDetached(cancel()); });
        factsFlow_->addWidget(cancelButton);
    }
    statusMessage_->setText(b.statusMessage);
    statusMessage_->setVisible(!b.statusMessage.isEmpty());
    published_->setText(publishedAs_ ? QStringLiteral("Published as ") + *publishedAs_ : QString());
    published_->setVisible(publishedAs_.has_value());
    error_label_->setText(error_.value_or(QString()));
    error_label_->setVisible(error_.has_value());
}

// ---- push dialog

PushBuildDialog::PushBuildDialog(const ImageBuild& build, const QList<Registry>& registries, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pushBuildDialog"));
    setWindowTitle(QStringLiteral("Push built image"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(AppText::label(windowTitle(), AppText::headlineSmall(), this));
    auto* column = new QWidget(this);
    column->setFixedWidth(440);
    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(AppText::label(QStringLiteral("Registry"), AppText::labelMedium(), column));
    registry_ = new QComboBox(column);
    registry_->setAccessibleName(QStringLiteral("Registry"));
    for (const Registry& r : registries)
        registry_->addItem(r.name, r.id);
    // registryId_ starts at the first registry, which the combo shows first; the handler below
    // keeps it in step. An index of -1 keeps the last id.
    registryId_ = registries.isEmpty() ? QString() : registries.constFirst().id;
    connect(registry_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            registryId_ = registry_->itemData(index).toString();
    });
    fields->addWidget(registry_);
    fields->addSpacing(8);
    fields->addWidget(AppText::label(QStringLiteral("Repository path"), AppText::labelMedium(), column));
    path_ = new QLineEdit(initialRepository(build), column);
    path_->setObjectName(QStringLiteral("repositoryPath"));
    path_->setAccessibleName(QStringLiteral("Repository path"));
    fields->addWidget(path_);
    fields->addWidget(
        AppText::label(QStringLiteral("Lowercase path within the selected registry"), AppText::bodySmall(), column));
    layout->addWidget(column);
    auto* buttons = new QDialogButtonBox(this);
    AppTheme::setRole(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "text");
    auto* ok = buttons->addButton(QStringLiteral("Push"), QDialogButtonBox::AcceptRole);
    AppTheme::setRole(ok, "filled");
    // Push is the default button, so Enter in the path field starts the push.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString PushBuildDialog::initialRepository(const ImageBuild& build)
{
    // An id shorter than 8 characters (besides "-") gives what it has.
    const QString id = QString(build.deploymentId).remove(QLatin1Char('-')).left(8);
    return QStringLiteral("vrnk/") + id + QLatin1Char('-') + build.service.toLower();
}

QString PushBuildDialog::repository() const
{
    // Surrounding spaces are trimmed before the path is sent.
    return path_->text().trimmed();
}
