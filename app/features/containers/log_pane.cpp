/*
 * Buffers incoming log lines and hands them to the ring model once per tick of a frame timer, then
 * glides the list to its end. append and setSearch only queue work and start the single-shot
 * timer. flush applies the search to the filter, moves every pending line into the model in one
 * append, and schedules the glide. shownRows and copying map filtered rows back to source rows and
 * format them with the same prefix setting the delegate paints with.
 */
#include "features/containers/log_pane.h"

#include "features/containers/log_line_delegate.h"
#include "features/containers/log_line_model.h"
#include "theme/app_theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace log_pane {

// At 16 ms a frame comes about 62 times a second, and the 150 ms glide spans roughly nine frames.
constexpr int frameMs = 16;
constexpr int glideMs = 150;

bool isDarkTheme()
{
    // Lightness runs from 0 to 255, so a surface below the midpoint counts as dark.
    return AppTheme::current().colors.surface.lightness() < 128;
}

} // namespace log_pane

LogPane::LogPane(QWidget* parent)
    : QWidget(parent)
    , model_(new LogLineModel(this))
    , filter_(new LogFilterModel(model_, this))
    , delegate_(new LogLineDelegate(this))
    , view_(new QListView(this))
    , frame_(new QTimer(this))
    , glide_(new QVariantAnimation(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    const QColor ground = log_pane::isDarkTheme() ? QColor(Qt::black) : QColor::fromRgba(0xFFF5F5F5);
    delegate_->setTextColor(log_pane::isDarkTheme() ? QColor::fromRgba(0xFFE3E6EA) : QColor::fromRgba(0xFF1F2328));
    view_->setObjectName(QStringLiteral("logLines"));
    view_->setModel(filter_);
    view_->setItemDelegate(delegate_);
    // With uniform sizes the view takes every row's height from a single sizeHint, which matches
    // the delegate's fixed row height.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setStyleSheet(QStringLiteral("QListView { background: %1; border: none; }").arg(ground.name()));

    // Rows are not free text: Ctrl+C copies the selected rows whole.
    auto* copy = new QAction(QStringLiteral("Copy"), view_);
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits Ctrl+C to the times when the list has focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &LogPane::copySelection);
    view_->addAction(copy);

    // Because the timer is single-shot and only started when idle, appends that arrive within 16
    // ms of each other collapse into one flush.
    frame_->setSingleShot(true);
    frame_->setInterval(log_pane::frameMs);
    connect(frame_, &QTimer::timeout, this, &LogPane::flush);

    // The glide follows the end while it moves: each step aims at the current maximum.
    glide_->setDuration(log_pane::glideMs);
    glide_->setEasingCurve(QEasingCurve::OutCubic);
    glide_->setStartValue(0.0);
    glide_->setEndValue(1.0);
    connect(glide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        QScrollBar* bar = view_->verticalScrollBar();
        const int from = glide_->property("from").toInt();
        // Example: with a start of 100, a maximum of 400 and an eased value of 0.5, the bar goes
        // to 250; the maximum is read on every step, so rows that arrive mid-glide push the target
        // further.
        bar->setValue(from + int((bar->maximum() - from) * value.toReal()));
    });
}

void LogPane::append(QList<LogLine> lines)
{
    if (lines.isEmpty())
        return;
    pending_.append(std::move(lines));
    // More than the ring holds would be trimmed away at once.
    if (pending_.size() > 2 * LogLineModel::capacity)
        pending_.remove(0, pending_.size() - LogLineModel::capacity);
    scheduleFrame();
}

void LogPane::clear()
{
    // Dropping the pending lines first keeps a scheduled flush from adding them back, and stopping
    // the glide keeps it from scrolling the emptied view.
    pending_.clear();
    glide_->stop();
    model_->clear();
}

void LogPane::setSearch(const QString& text, bool regex)
{
    search_ = text;
    regex_ = regex;
    scheduleFrame();
}

void LogPane::setShowPrefix(bool show)
{
    if (delegate_->showPrefix() == show)
        return;
    delegate_->setShowPrefix(show);
    // Only a repaint is needed, because row height does not depend on the prefix.
    view_->viewport()->update();
}

bool LogPane::showPrefix() const
{
    return delegate_->showPrefix();
}

void LogPane::scheduleFrame()
{
    if (!frame_->isActive())
        frame_->start();
}

void LogPane::flush()
{
    // Stopping the timer lets a direct call take the place of the scheduled one.
    frame_->stop();
    // The search is applied before the new lines arrive, so appended rows are filtered under the
    // latest text.
    filter_->setSearch(search_, regex_);
    if (pending_.isEmpty())
        return;
    // exchange leaves pending_ empty for the next frame.
    model_->append(std::exchange(pending_, {}));
    scrollToEnd();
}

void LogPane::scrollToEnd()
{
    // A hidden view gets no glide, so its scroll position stays where it was.
    if (!view_->isVisible())
        return;
    // After the new rows are laid out.
    QTimer::singleShot(0, this, [this] {
        glide_->stop();
        // The start value is stored on the animation for the valueChanged handler, and restarting
        // from the bar's current value keeps a glide that is already running from jumping.
        glide_->setProperty("from", view_->verticalScrollBar()->value());
        glide_->start();
    });
}

QStringList LogPane::shownRows() const
{
    QStringList out;
    const bool prefix = delegate_->showPrefix();
    for (int row = 0; row < filter_->rowCount(); ++row)
        out << model_->rowText(filter_->mapToSource(filter_->index(row, 0)).row(), prefix);
    return out;
}

QString LogPane::selectedText() const
{
    QList<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        rows << filter_->mapToSource(index).row();
    // Selection order follows the user's clicks, so sorting the source rows puts the copied text
    // in arrival order.
    std::sort(rows.begin(), rows.end());
    QStringList out;
    const bool prefix = delegate_->showPrefix();
    for (int row : rows)
        out << model_->rowText(row, prefix);
    return out.join(QLatin1Char('\n'));
}

void LogPane::copySelection() const
{
    const QString text = selectedText();
    // An empty selection leaves the clipboard untouched.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}
