#include "features/deployments/deployment_history_screen.h"

#include "features/deployments/deployment_page_parts.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/decode_off_thread.h"
#include "api/deployments_api.h"
#include "api/run_detached.h"
#include "features/deployments/open_deployment_status.h"
#include "features/deployments/tile_painting.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_spinner.h"
#include "widgets/scroll_away_page.h"
#include "widgets/status_pill.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace deployment_history_screen {

constexpr int rowHeight = 84;

// The health badge as painted, made once per health word.
QPixmap badgePixmap(const QString& status, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    const QString key = status + QLatin1Char('@') + QString::number(dpr);
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    HealthBadge badge(status, QString());
    badge.ensurePolished();
    badge.adjustSize();
    QPixmap shot(badge.size() * dpr);
    shot.setDevicePixelRatio(dpr);
    shot.fill(Qt::transparent);
    badge.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    cache.insert(key, shot);
    return shot;
}

// A name's width on one line, as the row's layout gives its text.
int titleWidthOf(const QFontMetrics& metrics, const QString& title)
{
    return metrics.horizontalAdvance(title) + 1;
}

// The widths a row's height follows from, none of which depends on the row's width: whether its chips
// fit beside its name is then a sum, so that laying out thousands of rows measures no text.
struct RowMetrics {
    int title = 0;      // the name on one line, as the row's layout gives it
    int chips = 0;      // the pill and tags with the spacing before each
    int trailing = 0;   // the trailing chip or badge
    int extraBelow = 0; // what the row gains with its chips on a line of their own
};

// Measures rows as their layout places them; each label other than the name (a phase, an environment,
// a health) is measured once.
class RowMeasure {
public:
    explicit RowMeasure(qreal dpr)
        : dpr_(dpr)
    {
        TileLayout probe(0, 0, QWIDGETSIZE_MAX);
        probe.line();
        probe.text(QStringLiteral("X"), tile_fonts::title(), QColor());
        probe.pill(QStringLiteral("X"), StatusTone::Neutral);
        probe.tag(QStringLiteral("X"), QColor());
        probe.finish();
        titleHeight_ = probe.pieces().at(0).rect.height();
        pillHeight_ = probe.pieces().at(1).rect.height();
        tagHeight_ = probe.pieces().at(2).rect.height();
    }

    qreal dpr() const { return dpr_; }

    // `titleWidth`: the name's width measured already, or -1.
    RowMetrics of(const DeploymentSummary& s, int titleWidth = -1)
    {
        const Deployment& d = s.deployment;
        RowMetrics m;
        m.title = titleWidth >= 0 ? titleWidth : titleWidthOf(title_, DeploymentHistoryScreen::rowTitle(s));
        m.chips = 8 + pillWidth(humanizePhase(d.phase));
        int chipsHeight = pillHeight_;
        const auto tag = [&](const QString& text) {
            m.chips += 8 + tagWidth(text);
            chipsHeight = std::max(chipsHeight, tagHeight_);
        };
        if (d.deployEnvironment)
            tag(*d.deployEnvironment);
        if (s.pendingRequests > 0)
            tag(QString::number(s.pendingRequests) + QStringLiteral(" waiting"));
        m.trailing = d.currentRevision < 1 ? pillWidth(humanizePhase(d.phase)) : badgeWidth(d.healthStatus);
        m.extraBelow = titleHeight_ + 4 + chipsHeight - std::max(titleHeight_, chipsHeight);
        return m;
    }

private:
    int pillWidth(const QString& label)
    {
        auto it = pills_.constFind(label);
        if (it == pills_.constEnd())
            it = pills_.insert(label, StatusPill::pillSize(label).width());
        return *it;
    }
    int tagWidth(const QString& text)
    {
        auto it = tags_.constFind(text);
        if (it == tags_.constEnd()) {
            TileLayout probe(0, 0, QWIDGETSIZE_MAX);
            probe.line();
            probe.tag(text, QColor());
            probe.finish();
            it = tags_.insert(text, probe.pieces().constFirst().rect.width());
        }
        return *it;
    }
    int badgeWidth(const QString& status)
    {
        auto it = badges_.constFind(status);
        if (it == badges_.constEnd())
            it = badges_.insert(status, badgePixmap(status, dpr_).deviceIndependentSize().toSize().width());
        return *it;
    }

    qreal dpr_;
    QFontMetrics title_{tile_fonts::title()};
    int titleHeight_ = 0;
    int pillHeight_ = 0;
    int tagHeight_ = 0;
    QHash<QString, int> pills_;
    QHash<QString, int> tags_;
    QHash<QString, int> badges_;
};

// The room the name and its chips share in a row `rowWidth` wide.
int lineRoom(const RowMetrics& m, int rowWidth)
{
    return rowWidth - 32 - m.trailing - 16;
}

// Whether the chips go under the name: beside it they would leave it less than its whole width (the
// name gives way to its chips on a shared line, down to 24 px).
bool chipsBelow(const RowMetrics& m, int rowWidth)
{
    const int room = lineRoom(m, rowWidth);
    const int used = m.title + m.chips;
    const int besideWidth = std::min(used <= room ? m.title : std::max(24, m.title - (used - room)), std::max(0, room));
    return besideWidth < m.title;
}

int heightOf(const RowMetrics& m, int rowWidth)
{
    return chipsBelow(m, rowWidth) ? rowHeight + m.extraBelow : rowHeight;
}

// Where a row's pieces go in `row`, its chips beside or under its name as its metrics decide at
// `rowWidth`.
DeploymentHistoryScreen::RowLayout layRow(
    const DeploymentSummary& s, const RowMetrics& m, const QRect& row, int rowWidth);

} // namespace deployment_history_screen

// The listed deployments keyed by id; an equal answer changes nothing on screen. A row's metrics are
// measured when it is first laid out and kept until its texts change.
class DeploymentHistoryModel final : public QAbstractListModel {
public:
    enum Role { SummaryRole = Qt::UserRole + 1, IdRole };
    using QAbstractListModel::QAbstractListModel;

    // `titleWidths`: each row's name measured, as the answer brought it.
    void apply(QList<DeploymentSummary> rows, QList<int> titleWidths)
    {
        QStringList ids;
        for (const DeploymentSummary& s : rows)
            ids << s.deployment.id;
        if (ids != ids_) {
            beginResetModel();
            // Thousands of rows are let go of on the thread pool.
            QThreadPool* pool = threadForRows(rows_.size());
            releaseOffThread(std::exchange(rows_, std::move(rows)), pool);
            ids_ = std::move(ids);
            titleWidths_ = std::move(titleWidths);
            metrics_ = QList<std::optional<deployment_history_screen::RowMetrics>>(rows_.size());
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (same(rows_[i], rows[i]))
                continue;
            rows_[i] = rows[i];
            titleWidths_[i] = titleWidths.at(i);
            metrics_[i].reset();
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    const DeploymentSummary& summary(int row) const { return rows_.at(row); }
    const deployment_history_screen::RowMetrics& metrics(int row, qreal dpr) const
    {
        if (!measure_ || measure_->dpr() != dpr) {
            measure_.emplace(dpr);
            metrics_.fill(std::nullopt);
        }
        std::optional<deployment_history_screen::RowMetrics>& m = metrics_[row];
        if (!m)
            m = measure_->of(rows_.at(row), titleWidths_.at(row));
        return *m;
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_.size())
            return {};
        const DeploymentSummary& s = rows_.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const auto t = DeploymentHistoryScreen::rowTexts(s);
            return QStringList{t.title, t.phase, t.serverLine, t.detailLine, t.trailing}.join(QStringLiteral(", "));
        }
        case IdRole:
            return s.deployment.id;
        default:
            return {};
        }
    }

private:
    static bool same(const DeploymentSummary& a, const DeploymentSummary& b)
    {
        const auto ta = DeploymentHistoryScreen::rowTexts(a);
        const auto tb = DeploymentHistoryScreen::rowTexts(b);
        return ta.title == tb.title && ta.phase == tb.phase && ta.environmentTag == tb.environmentTag
            && ta.waitingTag == tb.waitingTag && ta.serverLine == tb.serverLine && ta.detailLine == tb.detailLine
            && ta.trailing == tb.trailing && a.deployment.healthMessage == b.deployment.healthMessage
            && a.deployment.composeFileId == b.deployment.composeFileId;
    }

    QList<DeploymentSummary> rows_;
    QStringList ids_;
    QList<int> titleWidths_;
    mutable QList<std::optional<deployment_history_screen::RowMetrics>> metrics_;
    mutable std::optional<deployment_history_screen::RowMeasure> measure_;
};

namespace deployment_history_screen {

// The list of rows whose height follows its width. A list view lays its rows out again as its height
// changes, not its width; here a narrower list can move a row's chips under its name, and the rows below
// it down.
class HistoryList final : public QListView {
public:
    using QListView::QListView;

    // The width a row's chips are placed for: the viewport's with the scroll bar shown, so that the scroll
    // bar coming or going moves no chips (and cannot come and go for ever at the width where they move).
    int rowWidth() const
    {
        const int bar
            = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
        return width() - 2 * frameWidth() - bar;
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        // Laid out before the rows are painted at the new width.
        if (event->size().width() != event->oldSize().width() && state() == NoState)
            doItemsLayout();
    }
};

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(const DeploymentHistoryModel* model, HistoryList* view)
        : QStyledItemDelegate(view)
        , model_(model)
        , view_(view)
    {
    }

    // No width of its own: the list gives a row its viewport's width, so a scroll bar showing up
    // never leaves rows wider than the list. Taller when its chips go under its name.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {0, heightOf(model_->metrics(index.row(), view_->devicePixelRatioF()), view_->rowWidth())};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const DeploymentSummary& s = model_->summary(index.row());
        const auto t = DeploymentHistoryScreen::rowTexts(s);
        const ColorScheme& c = AppTheme::current().colors;
        const QRect r = option.rect;
        p->save();
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = c.onSurface;
            hover.setAlpha(12);
            p->fillRect(r, hover);
        }
        // Trailing chip or badge.
        if (t.trailingIsChip) {
            const QSize size = StatusPill::pillSize(t.trailing);
            StatusPill::paint(p,
                QRect(r.right() - 16 - size.width(), r.center().y() - size.height() / 2, size.width(), size.height()),
                t.trailing, phaseTone(s.deployment.phase));
        } else {
            const QPixmap badge = badgePixmap(s.deployment.healthStatus, p->device()->devicePixelRatioF());
            const QSize size = badge.deviceIndependentSize().toSize();
            p->drawPixmap(QPoint(r.right() - 16 - size.width(), r.center().y() - size.height() / 2), badge);
        }
        layRow(s, model_->metrics(index.row(), view_->devicePixelRatioF()), r, view_->rowWidth()).tiles.paint(p);
        p->setPen(c.outlineVariant);
        p->drawLine(r.bottomLeft(), r.bottomRight());
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(c.primary, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(r.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

private:
    const DeploymentHistoryModel* model_;
    HistoryList* view_;
};

// The health badge's label, read once per health word.
QString healthLabel(const QString& status)
{
    static QHash<QString, QString> cache;
    auto it = cache.find(status);
    if (it == cache.end())
        it = cache.insert(status, HealthBadge(status, QString()).label());
    return *it;
}

QString label(const QString& word)
{
    QString text = word;
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

FilterDropdown::Options options(const QStringList& words)
{
    FilterDropdown::Options out;
    for (const QString& w : words)
        out.append({w, label(w)});
    return out;
}

// An answer with each row's name measured.
struct MeasuredRows {
    QList<DeploymentSummary> rows;
    QList<int> titleWidths;
};

// The deployments `query` lists, their names measured off the UI thread: thousands of names take longer
// than a frame to measure.
QCoro::Task<MeasuredRows> listMeasured(ApiClient* client, ListDeploymentsRequest query, QFont titleFont)
{
    auto listing = client->listDeployments(std::move(query));
    QList<DeploymentSummary> rows = co_await std::move(listing);
    QStringList titles;
    titles.reserve(rows.size());
    for (const DeploymentSummary& s : std::as_const(rows))
        titles.append(DeploymentHistoryScreen::rowTitle(s));
    QThreadPool* pool = threadForRows(titles.size());
    auto measuring = runOffThread(
        [titles = std::move(titles), titleFont] {
            const QFontMetrics metrics(titleFont);
            QList<int> widths;
            widths.reserve(titles.size());
            for (const QString& title : titles)
                widths.append(titleWidthOf(metrics, title));
            return widths;
        },
        pool);
    QList<int> widths = co_await std::move(measuring);
    co_return MeasuredRows{std::move(rows), std::move(widths)};
}

QLabel* centred(const QString& text, QWidget* parent)
{
    auto* l = AppText::label(text, AppText::bodyMedium(), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

} // namespace deployment_history_screen

DeploymentHistoryScreen::RowTexts DeploymentHistoryScreen::rowTexts(const DeploymentSummary& s)
{
    const Deployment& d = s.deployment;
    RowTexts t;
    t.title = rowTitle(s);
    t.phase = humanizePhase(d.phase);
    t.environmentTag = d.deployEnvironment;
    if (s.pendingRequests > 0)
        t.waitingTag = QString::number(s.pendingRequests) + QStringLiteral(" waiting");
    t.serverLine = QStringLiteral("On ") + (s.serverName.isEmpty() ? d.serverId : s.serverName);
    QStringList parts;
    if (d.currentRevision > 0)
        parts << QStringLiteral("Revision ") + QString::number(d.currentRevision);
    if (!s.latestGitCommit.isEmpty())
        parts << QStringLiteral("commit ") + shortCommit(s.latestGitCommit);
    if (!d.changeRequest.isEmpty())
        parts << d.changeRequest;
    parts << QStringLiteral("by ") + s.createdByEmail.value_or(QStringLiteral("unknown"));
    parts << formatTimestamp(d.createdAt);
    t.detailLine = parts.join(QStringLiteral(" • "));
    t.trailingIsChip = d.currentRevision < 1;
    t.trailing = t.trailingIsChip ? humanizePhase(d.phase) : deployment_history_screen::healthLabel(d.healthStatus);
    return t;
}

QString DeploymentHistoryScreen::rowTitle(const DeploymentSummary& s)
{
    return s.sourceName.isEmpty() ? s.deployment.id : s.sourceName;
}

DeploymentHistoryScreen::RowLayout deployment_history_screen::layRow(
    const DeploymentSummary& s, const RowMetrics& m, const QRect& row, int rowWidth)
{
    const DeploymentHistoryScreen::RowTexts t = DeploymentHistoryScreen::rowTexts(s);
    const ColorScheme& c = AppTheme::current().colors;
    const bool below = chipsBelow(m, rowWidth);
    TileLayout layout(row.left() + 16, row.top() + 10, lineRoom(m, row.width()));
    layout.line(8);
    layout.text(t.title, tile_fonts::title(), c.onSurface, true);
    if (below) {
        layout.gap(4);
        layout.line(8);
    }
    layout.pill(t.phase, phaseTone(s.deployment.phase));
    if (t.environmentTag)
        layout.tag(*t.environmentTag, QColor());
    if (!t.waitingTag.isEmpty())
        layout.tag(t.waitingTag, phaseColor(QStringLiteral("pending_approval")));
    layout.gap(4);
    layout.line();
    layout.text(t.serverLine, tile_fonts::small(), c.onSurface, true);
    layout.gap(2);
    layout.line();
    layout.text(t.detailLine, tile_fonts::small(), c.onSurfaceVariant, true);
    layout.finish();
    return {layout, below ? rowHeight + m.extraBelow : rowHeight};
}

DeploymentHistoryScreen::RowLayout DeploymentHistoryScreen::rowLayout(
    const DeploymentSummary& s, const QRect& row) const
{
    using namespace deployment_history_screen;
    const auto* list = static_cast<const HistoryList*>(list_);
    return layRow(s, RowMeasure(list->devicePixelRatioF()).of(s), row, list->rowWidth());
}

DeploymentHistoryScreen::DeploymentHistoryScreen(ApiClient* client, bool manage, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , manage_(manage)
{
    using namespace deployment_history_screen;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(12);

    auto* bar = new QWidget(this);
    auto* flow = new FlowLayout(bar, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    search_ = new FilterSearchField(QStringLiteral("Search deployments"), [this](const QString&) { refresh(); });
    search_->setParent(bar);
    flow->addWidget(search_);
    auto* environment = new FilterDropdown(
        std::nullopt, QStringLiteral("All environments"),
        options({QStringLiteral("development"), QStringLiteral("test"), QStringLiteral("staging"),
            QStringLiteral("production")}),
        [this](const std::optional<QString>& v) {
            environment_ = v;
            refresh();
        },
        190, bar);
    environment->setObjectName(QStringLiteral("environmentFilter"));
    environment->setAccessibleName(QStringLiteral("Environment"));
    flow->addWidget(environment);
    auto* status = new FilterDropdown(
        std::nullopt, QStringLiteral("Any status"),
        options({QStringLiteral("running"), QStringLiteral("building"), QStringLiteral("failed"),
            QStringLiteral("awaiting_approval"), QStringLiteral("scheduled"), QStringLiteral("stopped"),
            QStringLiteral("pending")}),
        [this](const std::optional<QString>& v) {
            status_ = v;
            refresh();
        },
        190, bar);
    status->setObjectName(QStringLiteral("statusFilter"));
    status->setAccessibleName(QStringLiteral("Status"));
    flow->addWidget(status);
    removedChip_ = new QPushButton(QStringLiteral("Include removed"), bar);
    removedChip_->setCheckable(true);
    AppTheme::setRole(removedChip_, "chip");
    connect(removedChip_, &QPushButton::toggled, this, [this](bool on) {
        includeRemoved_ = on;
        refresh();
    });
    flow->addWidget(removedChip_);
    auto* reload = AppBar::iconButton(AppIcons::Ref("refresh"), QStringLiteral("Refresh"), bar);
    connect(reload, &QToolButton::clicked, this, &DeploymentHistoryScreen::refresh);
    flow->addWidget(reload);
    // The filters scroll away with the list.
    auto* page = new ScrollAwayPage(this);
    page->headerLayout()->setContentsMargins(0, 0, 0, 12);
    page->headerLayout()->addWidget(bar);

    body_ = new QStackedWidget(page);
    auto* loading = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    body_->addWidget(loading);
    failure_ = centred(QString(), body_);
    failure_->setTextFormat(Qt::PlainText);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->addWidget(failure_);
    body_->addWidget(
        centred(QStringLiteral("No deployments match.\nDeploy a Compose file from the Compose files tab."), body_));
    model_ = new DeploymentHistoryModel(this);
    auto* list = new HistoryList(body_);
    list_ = list;
    list_->setObjectName(QStringLiteral("deploymentHistoryList"));
    list_->setModel(model_);
    list_->setItemDelegate(new RowDelegate(model_, list));
    // A row's height follows the list's width (its chips go under its name when narrow).
    list_->setResizeMode(QListView::Adjust);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setAccessibleName(QStringLiteral("Deployments"));
    // A click opens a row; from the keyboard, Enter does.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            runDetached(open(model_->summary(index.row())));
    });
    list_->installEventFilter(this);
    body_->addWidget(list_);
    page->setBody(body_);
    page->follow(list_);
    layout->addWidget(page, 1);

    addRefreshShortcut(this, [this] { refresh(); });

    refresh();
}

bool DeploymentHistoryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentIndex().isValid()) {
            runDetached(open(model_->summary(list_->currentIndex().row())));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ListDeploymentsRequest DeploymentHistoryScreen::query() const
{
    return {.environment = environment_,
        .phase = status_,
        .q = search_->text().trimmed(),
        .includeRemoved = includeRemoved_};
}

void DeploymentHistoryScreen::refresh()
{
    runDetached(load());
}

QCoro::Task<void> DeploymentHistoryScreen::load()
{
    body_->setCurrentIndex(0);
    auto show = [this](deployment_history_screen::MeasuredRows answer) {
        model_->apply(std::move(answer.rows), std::move(answer.titleWidths));
        body_->setCurrentIndex(model_->rowCount() == 0 ? 2 : 3);
    };
    auto fail = [this](std::exception_ptr failure) {
        failure_->setText(QStringLiteral("Failed to load deployments: ") + errorText(failure));
        body_->setCurrentIndex(1);
    };
    auto loading = runLoad(
        slot_, this, deployment_history_screen::listMeasured(client_, query(), tile_fonts::title()), show, fail);
    co_await std::move(loading);
}

QCoro::Task<void> DeploymentHistoryScreen::open(DeploymentSummary summary)
{
    QPointer<DeploymentHistoryScreen> guard(this);
    auto task = openDeploymentStatus(
        this, client_, summary.deployment.id, QStringList(), summary.deployment.composeFileId, manage_);
    co_await std::move(task);
    if (guard)
        refresh();
}
