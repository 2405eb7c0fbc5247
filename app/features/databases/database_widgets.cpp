/*
 * Shared pieces of the databases feature. Pure helpers turn instance phases, categories, retention
 * rules, cron schedules, CPU counts and connection URIs into display text, and small factories
 * build confirm dialogs, margin-free columns and icon buttons. EngineAvatar and EngineBadge draw
 * through a paint method that takes every input as an argument, and their paintEvent calls it;
 * EngineBadge::badgeSize gives the size that drawing needs. SectionCard moves its header actions
 * into a wrapping row below the title when its width watcher reports compact. CentredCanvas keeps
 * its column at most maxWidth wide, and KeyValueRow pairs a fixed-width wrapping label with
 * selectable value text.
 */
#include "features/databases/database_widgets.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/selectable_text.h"
#include "widgets/show_dialog.h"
#include "widgets/width_watcher.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// The running and healthy phases defer to healthStatus. For example, phase "running" with health
// "verifying" gives Starting/Warning, while an empty health gives Running/Healthy.
StatusResult databaseStatus(const DatabaseInstance& instance)
{
    const QString& phase = instance.phase;
    if (phase == QLatin1String("running") || phase == QLatin1String("healthy")) {
        const QString& health = instance.healthStatus;
        if (health == QLatin1String("healthy"))
            return {QStringLiteral("Healthy"), StatusTone::Healthy};
        if (health == QLatin1String("unhealthy"))
            return {QStringLiteral("Unhealthy"), StatusTone::Failed};
        if (health == QLatin1String("verifying"))
            return {QStringLiteral("Starting"), StatusTone::Warning};
        return {QStringLiteral("Running"), StatusTone::Healthy};
    }
    // The table is built once, on first use. "removed" is shown as Stopped, the same as "stopped".
    static const QHash<QString, StatusResult> byPhase = {
        {QStringLiteral("pending"), {QStringLiteral("Pending"), StatusTone::Neutral}},
        {QStringLiteral("awaiting_approval"), {QStringLiteral("Awaiting approval"), StatusTone::Warning}},
        {QStringLiteral("scheduled"), {QStringLiteral("Scheduled"), StatusTone::Neutral}},
        {QStringLiteral("pulling"), {QStringLiteral("Pulling image"), StatusTone::Warning}},
        {QStringLiteral("creating"), {QStringLiteral("Creating"), StatusTone::Warning}},
        {QStringLiteral("verifying"), {QStringLiteral("Starting"), StatusTone::Warning}},
        {QStringLiteral("unhealthy"), {QStringLiteral("Unhealthy"), StatusTone::Failed}},
        {QStringLiteral("failed"), {QStringLiteral("Failed"), StatusTone::Failed}},
        {QStringLiteral("rolled_back"), {QStringLiteral("Rolled back"), StatusTone::Failed}},
        {QStringLiteral("stopped"), {QStringLiteral("Stopped"), StatusTone::Neutral}},
        {QStringLiteral("removed"), {QStringLiteral("Stopped"), StatusTone::Neutral}},
    };
    // An unknown phase is shown as its raw text with a Neutral tone, so "migrating" reads
    // "migrating".
    return byPhase.value(phase, StatusResult{phase, StatusTone::Neutral});
}

AppIcons::Ref categoryIcon(const QString& category)
{
    if (category == QLatin1String("relational"))
        return AppIcons::Ref("table_chart");
    if (category == QLatin1String("nosql"))
        return AppIcons::Ref("account_tree");
    if (category == QLatin1String("cache"))
        return AppIcons::Ref("bolt");
    if (category == QLatin1String("analytics"))
        return AppIcons::Ref("insights");
    if (category == QLatin1String("vector"))
        return AppIcons::Ref("scatter_plot");
    // Any category not listed, including an empty one, gets the generic storage icon.
    return AppIcons::Ref("storage");
}

// For example, days 1 and count 5 give "Keep 1 day and newest 5", and days 7 with count 0 give
// "Keep 7 days". Zero or negative values drop their phrase, and with neither phrase the result is
// "Keep all backups".
QString describeRetention(qint64 days, qint64 count)
{
    QStringList phrases;
    if (days > 0)
        phrases << QString::number(days) + QStringLiteral(" day") + (days == 1 ? QString() : QStringLiteral("s"));
    if (count > 0)
        phrases << QStringLiteral("newest ") + QString::number(count);
    if (phrases.isEmpty())
        return QStringLiteral("Keep all backups");
    return QStringLiteral("Keep ") + phrases.join(QStringLiteral(" and "));
}

const QList<std::pair<QString, QString>>& backupSchedulePresets()
{
    // Pairs of a cron expression and its label. The first pair has an empty expression, which
    // stands for no schedule.
    static const QList<std::pair<QString, QString>> presets = {
        {QString(), QStringLiteral("No scheduled backups")},
        {QStringLiteral("0 * * * *"), QStringLiteral("Hourly")},
        {QStringLiteral("0 */6 * * *"), QStringLiteral("Every 6 hours")},
        {QStringLiteral("0 2 * * *"), QStringLiteral("Daily at 02:00 UTC")},
        {QStringLiteral("0 2 * * 0"), QStringLiteral("Weekly, Sunday 02:00 UTC")},
    };
    return presets;
}

QString describeBackupCron(const std::optional<QString>& cron)
{
    // Both a missing schedule and an empty one read "Not scheduled", so the empty preset's label
    // is never returned from here.
    if (!cron || cron->isEmpty())
        return QStringLiteral("Not scheduled");
    for (const auto& [text, label] : backupSchedulePresets())
        if (text == *cron)
            return label;
    // A cron expression that matches no preset is shown as typed, so "30 3 * * 1" reads "30 3 * *
    // 1 (UTC)".
    return *cron + QStringLiteral(" (UTC)");
}

const QList<std::pair<QString, QString>>& categoryLabels()
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("relational"), QStringLiteral("Relational")},
        {QStringLiteral("nosql"), QStringLiteral("NoSQL")},
        {QStringLiteral("cache"), QStringLiteral("Cache & key-value")},
        {QStringLiteral("analytics"), QStringLiteral("Analytics")},
        {QStringLiteral("vector"), QStringLiteral("Vector")},
    };
    return labels;
}

QString categoryLabel(const QString& category)
{
    for (const auto& [key, label] : categoryLabels())
        if (key == category)
            return label;
    // A key missing from the table comes back unchanged as its own label.
    return category;
}

QString formatCpuCount(double cpus)
{
    // Up to 15 significant digits are kept, so 2 gives "2" before the suffix is added below, and
    // 0.5 stays "0.5".
    QString text = QString::number(cpus, 'g', 15);
    // ".0" is added only to plain whole numbers; text in exponent form or containing nan or inf is
    // left as it is. For example, 2 becomes "2.0", while 1e+20 stays unchanged.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n'))
        && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

QString withoutUriPassword(const QString& uri)
{
    // The user info ends at the last "@" before the path; a ":" in it starts the password.
    const int scheme = uri.indexOf(QStringLiteral("://"));
    // Without a scheme, the authority is taken to start at the beginning of the string.
    const int start = scheme < 0 ? 0 : scheme + 3;
    int end = uri.indexOf(QLatin1Char('/'), start);
    // A "?" or "#" that comes before the first "/" also ends the authority.
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const int at = uri.indexOf(stop, start);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    const QString authority = uri.mid(start, end < 0 ? -1 : end - start);
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return uri;
    const int colon = authority.left(at).indexOf(QLatin1Char(':'));
    if (colon < 0)
        return uri;
    return uri.left(start) + authority.left(colon) + authority.mid(at) + (end < 0 ? QString() : uri.mid(end));
}

// ---- EngineAvatar

QCoro::Task<bool> confirmDatabaseAction(
    QWidget* context, QString actionLabel, QString message, QString title, FootAction action)
{
    auto* dialog = new ConfirmDialog(title, message, actionLabel, action, context);
    dialog->setObjectName(QStringLiteral("databaseConfirm"));
    // The dialog deletes itself when it closes. The task yields true only for Accepted, so a
    // rejected or closed dialog yields false.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_return co_await showDialog(dialog) == QDialog::Accepted;
}

QVBoxLayout* flatColumn(QWidget* box, int spacing)
{
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QToolButton* smallIconButton(const char* icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QToolButton* menuIconButton(const char* icon, const QString& tip, QWidget* parent, QMenu** menu)
{
    QToolButton* button = smallIconButton(icon, tip, parent);
    // InstantPopup opens the menu on any click, and the style sheet hides the drop-down arrow. The
    // menu is owned by the button and handed back through the out-parameter.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    *menu = new QMenu(button);
    button->setMenu(*menu);
    return button;
}

EngineAvatar::EngineAvatar(QString category, QWidget* parent)
    : QWidget(parent)
    , category_(std::move(category))
{
    // The fixed 40 by 40 size matches the rounded square that paint draws.
    setFixedSize(40, 40);
}

void EngineAvatar::setCategory(const QString& category)
{
    // An unchanged category skips the repaint.
    if (category == category_)
        return;
    category_ = category;
    update();
}

void EngineAvatar::paint(QPainter* painter, const QPoint& topLeft, const QString& category, qreal devicePixelRatio)
{
    // Save and restore leave the caller's painter state as it was. The 22 px icon is offset by 9,
    // which centres it in the 40 px square: (40 - 22) / 2 = 9.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(0xFF16423C));
    painter->drawRoundedRect(QRectF(topLeft, QSizeF(40, 40)), 10, 10);
    painter->drawPixmap(QRect(topLeft + QPoint(9, 9), QSize(22, 22)),
        AppIcons::pixmap(categoryIcon(category), QColor::fromRgba(0xFFA5EFE3), 22, devicePixelRatio));
    painter->restore();
}

void EngineAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, QPoint(0, 0), category_, devicePixelRatioF());
}

// ---- EngineBadge

namespace database_widgets {
namespace {
// Padding, icon size and gap in pixels, shared by badgeSize and paint so the measured size and the
// drawing agree.
constexpr int badgePadH = 6, badgePadV = 3, badgeIcon = 13, badgeGap = 4;

QFont badgeFont()
{
    return AppText::labelSmall().font;
}
} // namespace
} // namespace database_widgets

EngineBadge::EngineBadge(AppIcons::Ref icon, QString label, bool warning, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , label_(std::move(label))
    , warning_(warning)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

QSize EngineBadge::badgeSize(const QString& label)
{
    using namespace database_widgets;
    const QFontMetrics fm(badgeFont());
    // Width is 6 * 2 + 13 + 4 + text advance + 2, so a 40 px label gives 71. Height is 6 plus the
    // larger of 13 and the font height.
    return {badgePadH * 2 + badgeIcon + badgeGap + fm.horizontalAdvance(label) + 2,
        badgePadV * 2 + std::max(badgeIcon, fm.height())};
}

QSize EngineBadge::sizeHint() const
{
    return badgeSize(label_);
}

void EngineBadge::paint(QPainter* painter, const QRect& box, const AppIcons::Ref& icon, const QString& label,
    bool warning, qreal devicePixelRatio)
{
    using namespace database_widgets;
    const ColorScheme& c = AppTheme::current().colors;
    const QColor ink = warning ? toneColor(StatusTone::Warning) : c.onSurfaceVariant;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(c.outlineVariant, 1));
    painter->setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1 px outline inside the box and sharp.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The icon is centred vertically in the box, whatever its height.
    const int iconTop = box.top() + (box.height() - badgeIcon) / 2;
    painter->drawPixmap(QRect(box.left() + badgePadH, iconTop, badgeIcon, badgeIcon),
        AppIcons::pixmap(icon, ink, badgeIcon, devicePixelRatio));
    painter->setFont(badgeFont());
    painter->setPen(ink);
    const int textLeft = box.left() + badgePadH + badgeIcon + badgeGap;
    // The text fills from just after the icon and gap to the box's right edge, centred vertically.
    painter->drawText(QRect(textLeft, box.top(), box.right() - textLeft, box.height()), Qt::AlignVCenter, label);
    painter->restore();
}

void EngineBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, rect(), icon_, label_, warning_, devicePixelRatioF());
}

// ---- SectionCard

SectionCard::SectionCard(QString title, AppIcons::Ref icon, QList<QWidget*> actions, QWidget* child, QWidget* parent)
    : QFrame(parent)
    , title_(std::move(title))
    , actions_(std::move(actions))
    , child_(child)
{
    const ColorScheme& c = AppTheme::current().colors;
    AppTheme::setRole(this, "card");
    setObjectName(QStringLiteral("section:") + title_);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(16, 12, 16, 16);
    layout_->setSpacing(0);
    header_ = new QHBoxLayout;
    header_->setSpacing(8);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(AppIcons::pixmap(icon, c.primary, 20, devicePixelRatioF()));
    header_->addWidget(iconLabel);
    header_->addWidget(AppText::label(title_, AppText::titleMedium(), this), 1);
    layout_->addLayout(header_);
    wrapBox_ = new QWidget(this);
    wrap_ = new FlowLayout(wrapBox_, 4, 4);
    wrapBox_->setContentsMargins(0, 8, 0, 0);
    layout_->addWidget(wrapBox_);
    wrapBox_->hide();
    layout_->addSpacing(12);
    child_->setParent(this);
    layout_->addWidget(child_);
    // Actions start in the header row; placeActions may move them later.
    for (QWidget* action : std::as_const(actions_)) {
        action->setParent(this);
        header_->addWidget(action);
    }
    // The watcher's callback is told whether the card is compact and passes that on to
    // placeActions.
    new WidthWatcher(this, [this](bool compact) { placeActions(compact); });
}

void SectionCard::placeActions(bool compact)
{
    // A card without actions never wraps, and a call that leaves the state unchanged does nothing.
    const bool wrap = compact && !actions_.isEmpty();
    if (wrap == wrapped_)
        return;
    wrapped_ = wrap;
    for (QWidget* action : std::as_const(actions_)) {
        // Visibility is read before reparenting, because setParent hides a widget. Only an action
        // hidden on purpose stays hidden afterwards.
        const bool visible = !(action->testAttribute(Qt::WA_WState_ExplicitShowHide) && action->isHidden());
        if (wrap) {
            header_->removeWidget(action);
            action->setParent(wrapBox_);
            wrap_->addWidget(action);
        } else {
            wrap_->removeWidget(action);
            action->setParent(this);
            header_->addWidget(action);
        }
        action->setVisible(visible);
    }
    wrapBox_->setVisible(wrap);
}

void SectionCard::setChild(QWidget* child)
{
    // The new child takes the old child's index, so it keeps its place under the header. The old
    // child is hidden at once, because deleteLater acts only later.
    const int index = layout_->indexOf(child_);
    layout_->removeWidget(child_);
    child_->deleteLater();
    child_->hide();
    child_ = child;
    child_->setParent(this);
    layout_->insertWidget(index, child_);
    child_->show();
}

// ---- CentredCanvas

CentredCanvas::CentredCanvas(int maxWidth, QWidget* parent)
    : QWidget(parent)
    , maxWidth_(maxWidth)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(16, 16, 16, 24);
    column_->setSpacing(12);
}

void CentredCanvas::resizeEvent(QResizeEvent* event)
{
    // For example, width 1000 with maxWidth 720 gives side margins of 140 each. Any width below
    // maxWidth + 32 keeps the 16 px minimum.
    const int side = std::max(16, (width() - maxWidth_) / 2);
    const QMargins margins = column_->contentsMargins();
    // Margins are reset only when they change, which avoids a needless relayout on each resize.
    if (margins.left() != side || margins.right() != side)
        column_->setContentsMargins(side, margins.top(), side, margins.bottom());
    QWidget::resizeEvent(event);
}

// ---- KeyValueRow

KeyValueRow::KeyValueRow(const QString& label, const QString& value, bool mono, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("row:") + label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(8);
    label_ = AppText::label(label, AppText::bodySmall().withColor(c.onSurfaceVariant), this);
    label_->setWordWrap(true);
    // A column of its own that wraps the label between words; wider where the font draws one word wider.
    int widestWord = 0;
    for (const QString& word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widestWord = std::max(widestWord, label_->fontMetrics().horizontalAdvance(word));
    // The label column is at least 130 px wide, or its widest word plus 1 px, so that no single
    // word is ever cut.
    label_->setFixedWidth(std::max(130, widestWord + 1));
    row->addWidget(label_, 0, Qt::AlignTop);
    // A value with a word wider than the row (a connection string) breaks it instead of cutting it.
    value_ = new SelectableText(value, mono ? AppText::mono(13).withColor(c.onSurface) : AppText::bodyMedium(), this);
    row->addWidget(value_, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignTop);
    }
}

QString KeyValueRow::label() const
{
    return label_->text();
}

QString KeyValueRow::value() const
{
    return value_->text();
}

void KeyValueRow::setValue(const QString& value)
{
    // Setting the same text again is skipped.
    if (value_->text() != value)
        value_->setText(value);
}
