/*
 * Shows audit events in a paged list. AuditTrailView owns an AuditEventModel that holds the loaded
 * events and a QListView that draws each row through AuditEventDelegate, which reads the model's
 * display, subtitle and entity-type roles. A change of search text or type filter, or the refresh
 * button, runs reload: it invalidates the page in flight, empties the model and calls loadMore.
 * loadMore asks for events older than the last loaded id and appends the answer. Scrolling within
 * loadAheadPx of the end asks for the next page, and showState copies loading_ and error_ into the
 * footer spinner and the error line.
 */
#include "features/governance/audit_trail_view.h"

#include "api/api_exception.h"
#include "api/governance_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/deployment_widgets.h"
#include "widgets/flow_layout.h"
#include "widgets/flush_column.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"
#include "widgets/status_tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace audit_trail_view {
namespace {

// The keys are the entity types sent as the filter and the values are the labels shown. The
// dropdown's empty default, "Everything", sends no type.
const FilterDropdown::Options entityTypes = {
    {QStringLiteral("deployment"), QStringLiteral("Deployments")},
    {QStringLiteral("compose_file"), QStringLiteral("Compose files")},
    {QStringLiteral("env_var_group"), QStringLiteral("Variable groups")},
    {QStringLiteral("environment"), QStringLiteral("Environment policies")},
    {QStringLiteral("git_repository"), QStringLiteral("Git repositories")},
    {QStringLiteral("user"), QStringLiteral("Users")},
    {QStringLiteral("settings"), QStringLiteral("Settings")},
};

// Side of the row icon in pixels. paint centres it vertically, and iconPixmap renders it at this
// size.
constexpr int iconSize = 20;

} // namespace
} // namespace audit_trail_view

// ---- AuditEventModel

int AuditEventModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : int(events_.size());
}

QVariant AuditEventModel::data(const QModelIndex& index, int role) const
{
    // An invalid or out-of-range row gives an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() >= events_.size())
        return {};
    const AuditEvent& e = events_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return titleOf(e);
    case Qt::ToolTipRole:
        // The tooltip puts the title and the subtitle on two lines, and plainToolTip is applied to
        // the joined text.
        return plainToolTip(titleOf(e) + QLatin1Char('\n') + subtitleOf(e));
    case SubtitleRole:
        return subtitleOf(e);
    // The delegate reads this role to choose the row's icon.
    case EntityTypeRole:
        return e.entityType;
    case IdRole:
        return e.id;
    default:
        return {};
    }
}

void AuditEventModel::append(const QList<AuditEvent>& page)
{
    if (page.isEmpty())
        return;
    // The new rows are numbered after the existing ones: with 100 events loaded and a page of 100,
    // rows 100 to 199 are announced. The empty check above matters because an empty page would
    // give a last row before the first.
    beginInsertRows({}, int(events_.size()), int(events_.size() + page.size() - 1));
    events_.append(page);
    endInsertRows();
}

void AuditEventModel::clear()
{
    if (events_.isEmpty())
        return;
    // An empty model would announce rows 0 to -1, hence the early return above.
    beginRemoveRows({}, 0, int(events_.size() - 1));
    events_.clear();
    endRemoveRows();
}

QString AuditEventModel::titleOf(const AuditEvent& event)
{
    return event.summary.isEmpty() ? event.action : event.summary;
}

QString AuditEventModel::subtitleOf(const AuditEvent& event)
{
    const QString separator = QStringLiteral(" • ");
    return event.action + separator + event.actor() + separator + formatTimestamp(event.createdAt);
}

QString AuditEventModel::iconFor(const QString& entityType)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("deployment"), QStringLiteral("rocket_launch")},
        {QStringLiteral("compose_file"), QStringLiteral("layers")},
        {QStringLiteral("env_var_group"), QStringLiteral("tune")},
        {QStringLiteral("environment"), QStringLiteral("policy")},
        {QStringLiteral("git_repository"), QStringLiteral("code")},
        {QStringLiteral("user"), QStringLiteral("person")},
        {QStringLiteral("settings"), QStringLiteral("settings")},
    };
    return icons.value(entityType, QStringLiteral("history"));
}

// ---- AuditEventDelegate

AuditEventDelegate::AuditEventDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    const TextStyle title = AppText::bodyMedium();
    const TextStyle subtitle = AppText::bodySmall();
    titleFont_ = title.font;
    subtitleFont_ = subtitle.font;
    titleColor_ = c.onSurface;
    subtitleColor_ = c.onSurfaceVariant;
    iconColor_ = c.onSurfaceVariant;
    // The row height is fixed once: 12 pixels above, the title line, a 2-pixel gap, the subtitle
    // line and 12 below. These are the same offsets paint uses, so sizeHint and the drawing agree.
    rowHeight_ = 12 + QFontMetrics(titleFont_).height() + 2 + QFontMetrics(subtitleFont_).height() + 12;
}

const QPixmap& AuditEventDelegate::iconPixmap(const QString& name, qreal dpr) const
{
    // The key includes the device pixel ratio, so a ratio of 2 gives a key such as "person@2" and
    // each screen density gets its own rendering.
    const QString key = name + QLatin1Char('@') + QString::number(dpr);
    auto it = icons_.find(key);
    // Each name and ratio pair is rendered once. The cache is mutable because paint is const.
    if (it == icons_.end())
        it = icons_.insert(key, AppIcons::pixmap(AppIcons::Ref(name), iconColor_, audit_trail_view::iconSize, dpr));
    return *it;
}

void AuditEventDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace audit_trail_view;
    painter->save();
    const ColorScheme& c = AppTheme::current().colors;
    const QRect r = option.rect;
    // The selection fill takes precedence over the hover fill. Focus then adds a 2-pixel primary
    // outline inset by one pixel.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, c.surfaceContainerHigh);
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(r, c.surfaceContainer);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(c.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    const QPixmap& icon = iconPixmap(AuditEventModel::iconFor(index.data(AuditEventModel::EntityTypeRole).toString()),
        painter->device() ? painter->device()->devicePixelRatioF() : 1.0);
    const int left = r.left() + 16;
    painter->drawPixmap(QRect(left, r.center().y() - iconSize / 2, iconSize, iconSize), icon);

    const int textLeft = left + iconSize + 16;
    // The text runs from after the icon to 16 pixels before the right edge. It is clamped at zero
    // so a very narrow row never hands elidedText a negative width.
    const int width = std::max(0, r.right() - 16 - textLeft);
    const QFontMetrics titleMetrics(titleFont_);
    const QFontMetrics subtitleMetrics(subtitleFont_);
    // These offsets match the ones summed into rowHeight_.
    int y = r.top() + 12;
    painter->setFont(titleFont_);
    painter->setPen(titleColor_);
    painter->drawText(QRect(textLeft, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += titleMetrics.height() + 2;
    painter->setFont(subtitleFont_);
    painter->setPen(subtitleColor_);
    painter->drawText(QRect(textLeft, y, width, subtitleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        subtitleMetrics.elidedText(index.data(AuditEventModel::SubtitleRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

// Every row reports the same size, which matches setUniformItemSizes in the view.
QSize AuditEventDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The row spans the viewport; the text is elided to it.
    return {100, rowHeight_};
}

// ---- AuditTrailView

AuditTrailView::AuditTrailView(ApiClient* client, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , model_(new AuditEventModel(this))
{
    using namespace audit_trail_view;
    auto* layout = flushColumn(this);

    auto* bar = new QWidget(this);
    auto* flow = new FlowLayout(bar, 12, 8);
    flow->setContentsMargins(16, 12, 16, 12);
    // Every edit of the search text restarts the query. loadMore reads the trimmed text from the
    // field.
    search_ = new FilterSearchField(
        QStringLiteral("Search audit trail"), [this](const QString&) { startReload(); }, 280, bar);
    search_->setObjectName(QStringLiteral("auditSearch"));
    filter_ = new FilterDropdown(
        std::nullopt, QStringLiteral("Everything"), entityTypes,
        [this](const std::optional<QString>& value) {
            // The value is stored before the reload, so loadMore sends it. An empty optional means
            // no type filter.
            entityType_ = value;
            startReload();
        },
        210, bar);
    filter_->setObjectName(QStringLiteral("auditType"));
    filter_->setAccessibleName(QStringLiteral("Type"));
    QToolButton* refresh = AppBar::iconButton(AppIcons::Ref("refresh"), QStringLiteral("Refresh"), bar);
    connect(refresh, &QToolButton::clicked, this, &AuditTrailView::startReload);
    flow->addWidget(search_);
    flow->addWidget(filter_);
    flow->addWidget(refresh);
    layout->addWidget(bar);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("auditError"));
    errorLabel_->setTextFormat(Qt::PlainText);
    errorLabel_->setWordWrap(true);
    errorLabel_->setContentsMargins(16, 0, 16, 8);
    errorLabel_->setStyleSheet(QStringLiteral("color: %1").arg(toneColor(StatusTone::Failed).name()));
    errorLabel_->setVisible(false);
    layout->addWidget(errorLabel_);

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("auditList"));
    list_->setModel(model_);
    list_->setItemDelegate(new AuditEventDelegate(list_));
    // With uniform sizes the view does not ask the delegate for each row's size, which fits the
    // delegate's fixed height.
    list_->setUniformItemSizes(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->verticalScrollBar()->setSingleStep(24);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAccessibleName(QStringLiteral("Audit trail"));
    QScrollBar* scroll = list_->verticalScrollBar();
    // A shrinking range emits rangeChanged, then valueChanged as the value is pulled into it.
    connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int minimum, int maximum) {
        // Records whether the coming valueChanged comes from the range shrinking rather than from
        // the user. nearEndCheck reads and clears the flag.
        rebounding_ = scroll->value() < minimum || scroll->value() > maximum;
    });
    connect(scroll, &QScrollBar::valueChanged, this, &AuditTrailView::nearEndCheck);
    layout->addWidget(list_, 1);

    footer_ = new QWidget(this);
    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(0, 8, 0, 8);
    spinner_ = new ProgressSpinner(24, footer_);
    footerRow->addWidget(spinner_, 0, Qt::AlignCenter);
    footer_->setVisible(false);
    layout->addWidget(footer_);

    // The first page is requested as soon as the view is built.
    startReload();
}

void AuditTrailView::startReload()
{
    runDetached(reload());
}

QCoro::Task<void> AuditTrailView::reload()
{
    // The page in flight, if any, belongs to the old query: its answer will change nothing.
    pages_.invalidate();
    // Both flags are reset so the loadMore below is not refused by the superseded page's loading_
    // or by the old query's end.
    loading_ = false;
    model_->clear();
    end_ = false;
    showState();
    auto task = loadMore();
    co_await std::move(task);
}

QCoro::Task<void> AuditTrailView::loadMore()
{
    // Does nothing while a page is loading or after the end was reached, so only one page of a
    // query is in flight at a time.
    if (loading_ || end_)
        co_return;
    loading_ = true;
    // Clearing the error here hides the previous failure while the retry runs.
    error_.reset();
    showState();

    std::optional<qint64> before;
    // Cursor paging: the next page asks for events before the last loaded id, and the first page
    // sends no cursor.
    if (!model_->events().isEmpty())
        before = model_->events().constLast().id;
    auto run = runLoad(
        pages_, this, client_->listAuditEvents(before, entityType_, search_->text().trimmed()),
        [this](QList<AuditEvent> page) {
            model_->append(page);
            // A short page marks the end. With a pageSize of 100, an answer of 37 events sets
            // end_, while an answer of exactly 100 leaves one more request, which may come back
            // empty.
            if (page.size() < pageSize)
                end_ = true;
        },
        [this](std::exception_ptr failure) { error_ = errorText(failure); });
    const LoadOutcome outcome = co_await std::move(run);
    // A superseded load returns without touching loading_ or the view, because the reload that
    // superseded it has already reset them and may have its own page in flight.
    if (outcome == LoadOutcome::Superseded)
        co_return;
    loading_ = false;
    showState();
}

void AuditTrailView::nearEndCheck()
{
    // The flag is consumed on every check, so it covers only the value change that follows a range
    // change.
    const bool byLayout = std::exchange(rebounding_, false);
    if (byLayout && error_)
        return;
    const QScrollBar* bar = list_->verticalScrollBar();
    // For example, with a maximum of 5000 and a value of 4800 the gap of 200 is under 300, so the
    // next page is requested. loadMore itself drops the call if a page is loading or the end was
    // reached.
    if (bar->maximum() - bar->value() < loadAheadPx)
        runDetached(loadMore());
}

void AuditTrailView::showState()
{
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    footer_->setVisible(loading_);
}
