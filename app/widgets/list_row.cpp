/*
 * Builds a row from a horizontal layout (the leading widget, a stretching text column, then the
 * trailing controls) and a vertical text column whose widgets sit between two stretches. Every
 * ValueLabel text is also kept in lines_, so setOnOpen can switch all of them between selectable
 * and click-through. addLine does the same for a wrapping line added after setOnOpen. Once a
 * callback is set, a left-button release inside the row calls it.
 */
#include "widgets/list_row.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

ListRow::ListRow(const QString& title, QWidget* parent)
    : ListRow(title, AppText::bodyLarge(), parent)
{
}

ListRow::ListRow(const QString& title, const TextStyle& style, QWidget* parent)
    : QFrame(parent)
    , row_(new QHBoxLayout(this))
    , texts_(new QVBoxLayout)
{
    row_->setContentsMargins(16, 8, 8, 8);
    row_->setSpacing(16);
    texts_->setSpacing(2);
    // A row taller than its texts (a minimum height, a tall control) keeps them together in its middle.
    texts_->addStretch(1);
    texts_->addStretch(1);
    row_->addLayout(texts_, 1);
    title_ = new ValueLabel(title, style, this);
    title_->setObjectName(QStringLiteral("rowTitle"));
    addText(title_);
    lines_.append(title_);
}

ValueLabel* ListRow::addLine(const QString& text, ValueLabel::Fit fit)
{
    return addLine(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), fit);
}

ValueLabel* ListRow::addLine(const QString& text, const TextStyle& style, ValueLabel::Fit fit)
{
    auto* line = new ValueLabel(text, style, fit, this);
    // lines_ starts with the title, so the first line added (size 1) becomes "rowSubtitle" and
    // each later one "rowLine".
    line->setObjectName(lines_.size() == 1 ? QStringLiteral("rowSubtitle") : QStringLiteral("rowLine"));
    // Only a wrapping line is made click-through here, matching what setOnOpen did to the lines
    // added before it.
    if (open_ && fit == ValueLabel::Fit::Wrap) {
        line->setTextInteractionFlags(Qt::NoTextInteraction);
        line->setFocusPolicy(Qt::NoFocus);
    }
    addText(line);
    lines_.append(line);
    return line;
}

void ListRow::addBelow(QWidget* widget)
{
    // Not put in lines_, so setOnOpen never changes how this widget takes clicks.
    widget->setParent(this);
    addText(widget);
}

void ListRow::addText(QWidget* widget)
{
    // The last item is always the bottom stretch, so each widget goes just above it. With stretch,
    // title, stretch, the next widget lands at index 2, under the title.
    texts_->insertWidget(texts_->count() - 1, widget);
}

void ListRow::setLeading(QWidget* leading, Qt::Alignment alignment)
{
    leading->setParent(this);
    row_->insertWidget(0, leading, 0, alignment);
}

void ListRow::addTrailing(QWidget* control, Qt::Alignment alignment)
{
    control->setParent(this);
    // Stretch 0 leaves the control at its own size while the text column (stretch 1) takes the
    // rest of the width.
    row_->addWidget(control, 0, alignment);
}

void ListRow::setOnOpen(std::function<void()> open)
{
    open_ = std::move(open);
    setCursor(open_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A press on a text opens the row rather than starting a selection.
    for (ValueLabel* line : std::as_const(lines_)) {
        if (line->fit() == ValueLabel::Fit::ElideMiddle)
            continue; // takes no clicks anyway
        line->setTextInteractionFlags(
            open_ ? Qt::NoTextInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        line->setFocusPolicy(open_ ? Qt::NoFocus : Qt::ClickFocus);
    }
}

void ListRow::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A press that is dragged out of the row before release does not open it.
    if (open_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Calls a copy, so the callable stays alive even if it replaces or clears open_ while it
        // runs.
        const auto open = open_;
        open();
    }
}
