/*
 * Shows a deployment's live events as a list. The model keeps the events newest first in a deque:
 * prepend adds each new event as row 0, and dropOldest trims the last row, so a caller can pair
 * the two to cap the list's length. The model's roles hand the phase, service, subtitle and local
 * time to a delegate that paints each row itself instead of leaving it to the style. The tab shows
 * a spinner until the model first reports inserted rows, then swaps in the list.
 */
#include "features/deployments/deployment_timeline.h"

#include "theme/app_text.h"
#include "widgets/deployment_widgets.h"
#include "widgets/plain_text.h"
#include "widgets/progress_spinner.h"

#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace deployment_timeline {

// The time of day of an instant, "hh:mm:ss" local.
QString timeOfDay(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

QString eventTitle(const DeploymentEvent& e)
{
    // Events without a service belong to the whole deployment, so their title is only the readable
    // phase. An event for service "web" gets "web: " followed by the readable phase.
    return e.service.isEmpty() ? humanizePhase(e.phase) : e.service + QStringLiteral(": ") + humanizePhase(e.phase);
}

QString eventSubtitle(const DeploymentEvent& e)
{
    // The message and the trigger's email are joined by an em dash, and either may be absent. With
    // neither, the subtitle is empty, and the delegate then draws a shorter one-line row.
    QStringList parts;
    if (!e.message.isEmpty())
        parts << e.message;
    if (e.triggeredByEmail)
        parts << QStringLiteral("by ") + *e.triggeredByEmail;
    return parts.join(QStringLiteral(" — "));
}

// One dense timeline row: a phase dot, title and subtitle, the time at the end; service steps indented.
class TimelineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No width of its own: the list gives a row its viewport's width, so a scroll bar showing up
    // never leaves rows wider than the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // A row with a subtitle is 52 pixels tall to hold two lines; any other row is 36.
        const bool two = !index.data(DeploymentTimelineModel::SubtitleRole).toString().isEmpty();
        return {0, two ? 52 : 36};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Clearing the text lets the style draw only the item's background and state, so its own
        // text never shows under the lines painted below.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // A service step's dot starts 40 pixels in instead of 16, which indents service steps
        // under the deployment-wide events.
        const int left = r.left() + (index.data(DeploymentTimelineModel::ServiceRole).toString().isEmpty() ? 16 : 40);
        p->setPen(Qt::NoPen);
        p->setBrush(phaseColor(index.data(DeploymentTimelineModel::PhaseRole).toString()));
        p->drawEllipse(QRect(left, r.center().y() - 5, 10, 10));
        const QString time = index.data(DeploymentTimelineModel::TimeRole).toString();
        const QFont small = AppText::bodySmall().font;
        // The time column is the time text's width plus 16, and the title and subtitle get the
        // rest. For example, a 400-wide row with the 16 indent and a 60-pixel time column leaves
        // 400 − 16 − 22 − 60 = 302 pixels for text.
        const int timeWidth = QFontMetrics(small).horizontalAdvance(time) + 16;
        const QRect text(left + 22, r.top() + 6, r.width() - (left - r.left()) - 22 - timeWidth, r.height() - 12);
        const QString subtitle = index.data(DeploymentTimelineModel::SubtitleRole).toString();
        const QColor fg = option.palette.color(QPalette::Text);
        p->setPen(fg);
        p->setFont(AppText::bodyMedium().font);
        const QFontMetrics fm(p->font());
        const QString title = fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
        // With no subtitle the title is centred vertically. Otherwise the title takes the top of
        // the same rectangle and the subtitle its bottom.
        p->drawText(text, (subtitle.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop) | Qt::AlignLeft, title);
        p->setFont(small);
        if (!subtitle.isEmpty()) {
            p->setPen(AppText::bodySmall().color);
            p->drawText(text, Qt::AlignBottom | Qt::AlignLeft,
                QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, text.width()));
        }
        p->setPen(AppText::bodySmall().color);
        // The time is right-aligned 8 pixels in from the row's right edge, inside the width
        // reserved for it above.
        p->drawText(
            QRect(r.right() - timeWidth, r.top(), timeWidth - 8, r.height()), Qt::AlignVCenter | Qt::AlignRight, time);
        p->restore();
    }
};

} // namespace deployment_timeline

using namespace deployment_timeline;

int DeploymentTimelineModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DeploymentTimelineModel::data(const QModelIndex& index, int role) const
{
    // Indexes past the end give an empty value instead of reading beyond the deque.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const DeploymentEvent& e = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return eventTitle(e);
    case Qt::ToolTipRole:
        // The tooltip repeats the subtitle, which may be elided in the painted row.
        return plainToolTip(eventSubtitle(e));
    case PhaseRole:
        return e.phase;
    case ServiceRole:
        return e.service;
    case SubtitleRole:
        return eventSubtitle(e);
    case TimeRole:
        return timeOfDay(e.createdAt);
    default:
        return {};
    }
}

void DeploymentTimelineModel::prepend(const DeploymentEvent& event)
{
    // The row is announced before the push so attached views stay in step. The tab also listens
    // for this insertion to reveal the list.
    beginInsertRows({}, 0, 0);
    rows_.push_front(event);
    endInsertRows();
}

void DeploymentTimelineModel::dropOldest()
{
    // On an empty model there is nothing to remove, and the last-row index below would be -1.
    if (rows_.empty())
        return;
    const int last = int(rows_.size()) - 1;
    beginRemoveRows({}, last, last);
    rows_.pop_back();
    endRemoveRows();
}

DeploymentTimelineTab::DeploymentTimelineTab(DeploymentTimelineModel* model, QWidget* parent)
    : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    waiting_ = new ProgressSpinner(32, this);
    waiting_->setObjectName(QStringLiteral("timelineWaiting"));
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("timeline"));
    view_->setModel(model);
    view_->setItemDelegate(new TimelineDelegate(view_));
    view_->setUniformItemSizes(false);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->hide();
    l->addWidget(waiting_, 0, Qt::AlignCenter);
    l->addWidget(view_, 1);
    // Only the first insertion changes anything; later ones hide and show widgets that are already
    // in that state.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        waiting_->hide();
        view_->show();
    });
}
