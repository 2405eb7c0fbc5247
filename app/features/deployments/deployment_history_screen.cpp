#include "features/deployments/deployment_history_screen.h"

#include "features/deployments/deployment_page_parts.h"

#include "api/api_client.h"
#include "api/api_exception.h"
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

#include <QAbstractListModel>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

// The listed deployments keyed by id; an equal answer changes nothing on screen.
class DeploymentHistoryModel final : public QAbstractListModel {
public:
    enum Role { SummaryRole = Qt::UserRole + 1, IdRole };
    using QAbstractListModel::QAbstractListModel;

    void apply(QList<DeploymentSummary> rows)
    {
        QStringList ids;
        for (const DeploymentSummary& s : rows)
            ids << s.deployment.id;
        if (ids != ids_) {
            beginResetModel();
            rows_ = std::move(rows);
            ids_ = std::move(ids);
            endResetModel();
            return;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (same(rows_[i], rows[i]))
                continue;
            rows_[i] = rows[i];
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }
    const DeploymentSummary& summary(int row) const { return rows_.at(row); }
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
};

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

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(const DeploymentHistoryModel* model, QListView* view)
        : QStyledItemDelegate(view)
        , model_(model)
        , view_(view)
    {
    }

    // No width of its own: the list gives a row its viewport's width, so a scroll bar showing up
    // never leaves rows wider than the list. Taller when its chips go under its name.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QRect row(0, 0, view_->viewport()->width(), rowHeight);
        return {0,
            DeploymentHistoryScreen::rowLayout(model_->summary(index.row()), row, view_->devicePixelRatioF()).height};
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
        DeploymentHistoryScreen::rowLayout(s, r, p->device()->devicePixelRatioF()).tiles.paint(p);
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
    QListView* view_;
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
    t.title = s.sourceName.isEmpty() ? d.id : s.sourceName;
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

DeploymentHistoryScreen::RowLayout DeploymentHistoryScreen::rowLayout(
    const DeploymentSummary& s, const QRect& row, qreal dpr)
{
    using namespace deployment_history_screen;
    const RowTexts t = rowTexts(s);
    const ColorScheme& c = AppTheme::current().colors;
    const int trailingWidth = t.trailingIsChip
        ? StatusPill::pillSize(t.trailing).width()
        : badgePixmap(s.deployment.healthStatus, dpr).deviceIndependentSize().toSize().width();
    auto lay = [&](bool chipsBelow) {
        TileLayout layout(row.left() + 16, row.top() + 10, row.width() - 32 - trailingWidth - 16);
        layout.line(8);
        layout.text(t.title, tile_fonts::title(), c.onSurface, true);
        if (chipsBelow) {
            layout.gap(4);
            layout.line(8);
        }
        layout.pill(t.phase, phaseTone(s.deployment.phase));
        if (t.environmentTag)
            layout.tag(*t.environmentTag, QColor());
        if (!t.waitingTag.isEmpty())
            layout.tag(t.waitingTag, phaseColor(QStringLiteral("pending_approval")));
        layout.gap(4);
        const int header = layout.bottom();
        layout.line();
        layout.text(t.serverLine, tile_fonts::small(), c.onSurface, true);
        layout.gap(2);
        layout.line();
        layout.text(t.detailLine, tile_fonts::small(), c.onSurfaceVariant, true);
        layout.finish();
        return std::pair{layout, header};
    };
    auto [beside, besideHeader] = lay(false);
    const int wholeTitle = QFontMetrics(tile_fonts::title()).horizontalAdvance(t.title) + 1;
    if (beside.pieces().constFirst().rect.width() >= wholeTitle)
        return {beside, rowHeight};
    auto [below, belowHeader] = lay(true);
    return {below, rowHeight + belowHeader - besideHeader};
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
    list_ = new QListView(body_);
    list_->setObjectName(QStringLiteral("deploymentHistoryList"));
    list_->setModel(model_);
    list_->setItemDelegate(new RowDelegate(model_, list_));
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
    auto show = [this](QList<DeploymentSummary> rows) {
        model_->apply(std::move(rows));
        body_->setCurrentIndex(model_->rowCount() == 0 ? 2 : 3);
    };
    auto fail = [this](std::exception_ptr failure) {
        failure_->setText(QStringLiteral("Failed to load deployments: ") + errorText(failure));
        body_->setCurrentIndex(1);
    };
    auto loading = runLoad(slot_, this, client_->listDeployments(query()), show, fail);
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
