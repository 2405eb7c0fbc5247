/*
 * Holds the three metric cards in one box layout whose direction is switched on resize. setData
 * splits each sample into three point lists, so every card gets the same timestamps.
 */
#include "features/servers/metric_grid.h"

#include "widgets/metric_card.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

MetricGrid::MetricGrid(QWidget* parent)
    : QWidget(parent)
{
    layout_ = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    cpu_ = new MetricCard(QStringLiteral("CPU"), AppIcons::Ref("memory"));
    memory_ = new MetricCard(QStringLiteral("Memory"), AppIcons::Ref("developer_board"));
    disk_ = new MetricCard(QStringLiteral("Disk"), AppIcons::Ref("storage"));
    for (MetricCard* card : {cpu_, memory_, disk_}) {
        card->setParent(this);
        layout_->addWidget(card, 1, Qt::AlignTop);
    }
}

void MetricGrid::setData(
    const QList<MetricSample>& samples, std::chrono::milliseconds window, const QDateTime& now, bool stale)
{
    QList<MetricPoint> cpu, memory, disk;
    cpu.reserve(samples.size());
    memory.reserve(samples.size());
    disk.reserve(samples.size());
    for (const MetricSample& s : samples) {
        cpu.append({s.recordedAt, s.cpuPercent});
        memory.append({s.recordedAt, s.memPercent});
        disk.append({s.recordedAt, s.diskPercent});
    }
    cpu_->setData(std::move(cpu), window, now, stale);
    memory_->setData(std::move(memory), window, now, stale);
    disk_->setData(std::move(disk), window, now, stale);
}

bool MetricGrid::inOneRow() const
{
    return layout_->direction() == QBoxLayout::LeftToRight;
}

QSize MetricGrid::minimumSizeHint() const
{
    int width = 0;
    for (const MetricCard* card : {cpu_, memory_, disk_})
        width = std::max(width, card->minimumSizeHint().width());
    // The width is that of the widest single card, not their sum, so the grid can shrink into the
    // stacked layout; the height comes from the layout in its current direction.
    return {width, QWidget::minimumSizeHint().height()};
}

void MetricGrid::resizeEvent(QResizeEvent* event)
{
    // In a row from 720 pixels, and only where the three cards fit side by side whole.
    int row = 2 * layout_->spacing();
    for (const MetricCard* card : {cpu_, memory_, disk_})
        row += card->minimumSizeHint().width();
    const auto direction
        = event->size().width() >= std::max(720, row) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // The direction is set only when it changes, so a resize does not re-lay out the cards for
    // nothing.
    if (layout_->direction() != direction)
        layout_->setDirection(direction);
    QWidget::resizeEvent(event);
}
