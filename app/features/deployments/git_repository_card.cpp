/*
 * Builds a repository card as a frame with one vertical column: a grid on top holding the icon,
 * the titles, the action buttons and "More actions", then file lines and notes appended below it.
 * Only the action buttons move, between cell (0,2) beside the titles and row 1 under them.
 * resizeEvent chooses the placement from the card's width, and minimumSizeHint reports the
 * narrower under-the-titles width while they stand beside, so the layout may shrink the card far
 * enough for resizeEvent to move them down. Nothing moves until setActions has been called.
 */
#include "features/deployments/git_repository_card.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/value_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The icon is tinted with the theme's onSurfaceVariant colour and rendered at the parent's device
// pixel ratio. `parent` must not be null because its ratio is read. The fixed size keeps the
// layout from stretching the pixmap's label.
QLabel* icon(const char* name, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(AppIcons::pixmap(
        AppIcons::Ref(name), AppTheme::current().colors.onSurfaceVariant, size, parent->devicePixelRatioF()));
    l->setFixedSize(size, size);
    return l;
}

TextStyle smallStyle()
{
    return AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant);
}

QLabel* ellipsisLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    auto* l = new EllipsisLabel(text, parent);
    AppText::apply(l, style);
    return l;
}

QLabel* wrappedLabel(const QString& text, const TextStyle& style, QWidget* parent)
{
    QLabel* l = AppText::label(text, style, parent);
    l->setWordWrap(true);
    return l;
}

// A line that may hold a path or a branch name wider than the card: it wraps inside the word.
ValueLabel* valueLine(const QString& text, QWidget* parent)
{
    return new ValueLabel(text, smallStyle(), parent);
}

} // namespace

GitRepositoryCard::GitRepositoryCard(
    const QString& name, const QString& address, const QString& branch, QWidget* parent)
    : QFrame(parent)
{
    AppTheme::setRole(this, "card");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 12, 12);
    column_->setSpacing(6);
    // The card's least width is the one with the buttons under the titles (minimumSizeHint).
    column_->setSizeConstraint(QLayout::SetNoConstraint);
    top_ = new QGridLayout;
    top_->setHorizontalSpacing(12);
    top_->setVerticalSpacing(6);
    // Column 1 (the titles) takes all spare width, so the icon, the actions and "More actions"
    // keep their size hints.
    top_->setColumnStretch(1, 1);
    column_->addLayout(top_);
    top_->addWidget(icon("source", 24, this), 0, 0, Qt::AlignTop);
    titles_ = new QWidget(this);
    auto* titles = new QVBoxLayout(titles_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(ellipsisLabel(name, AppText::titleMedium(), titles_));
    // An address keeps its host and its repository's name: elided in the middle.
    titles->addWidget(new ValueLabel(address, smallStyle(), ValueLabel::Fit::ElideMiddle, titles_));
    titles->addWidget(valueLine(branch, titles_));
    top_->addWidget(titles_, 0, 1);
}

void GitRepositoryCard::setActions(QWidget* actions, QWidget* more)
{
    actions_ = actions;
    more_ = more;
    // "More actions" stays in column 3 in both placements; place() moves only actions_.
    top_->addWidget(more, 0, 3, Qt::AlignTop);
    // placed_ is still false here, so this first call really adds actions_ under the titles even
    // though beside_ already reads false.
    place(false);
}

void GitRepositoryCard::addNote(const QString& text)
{
    column_->addWidget(wrappedLabel(text, smallStyle(), this));
}

void GitRepositoryCard::addFile(const QString& name, const QString& subtitle, QWidget* sync)
{
    auto* line = new QHBoxLayout;
    // 36 is the title icon's 24 plus the grid's 12 spacing, so each file's icon starts under the
    // titles rather than under the repository icon.
    line->setContentsMargins(36, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(icon("layers", 20, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(ellipsisLabel(name, AppText::bodyMedium(), this));
    texts->addWidget(valueLine(subtitle, this));
    line->addLayout(texts, 1);
    line->addWidget(sync);
    column_->addLayout(line);
}

QSize GitRepositoryCard::minimumSizeHint() const
{
    const QSize all = QFrame::minimumSizeHint();
    // Under the titles the layout's own hint is already the least width. Beside them, that hint
    // would keep the card too wide to ever switch, so the width is worked out as if the buttons
    // were below.
    if (!beside_)
        return all;
    // As narrow as the buttons under the titles allow, or the Compose file lines under them.
    const QMargins m = column_->contentsMargins();
    const int spacing = top_->horizontalSpacing();
    // Example: margins 16+12, icon 24, spacing 12, titles 100, more 32, actions 150 gives
    // 28+24+12+max(100+12+32, 150) = 214.
    int width = m.left() + m.right() + top_->itemAtPosition(0, 0)->sizeHint().width() + spacing
        + std::max(titles_->minimumSizeHint().width() + spacing + more_->sizeHint().width(),
            actions_->minimumSizeHint().width());
    // Item 0 is the top grid. Every later item (a file line or a note) must also fit between the
    // margins.
    for (int i = 1; i < column_->count(); ++i)
        width = std::max(width, m.left() + m.right() + column_->itemAt(i)->minimumSize().width());
    return {width, all.height()};
}

void GitRepositoryCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Before setActions there are no buttons to place.
    if (!actions_)
        return;
    const QMargins m = column_->contentsMargins();
    const int spacing = top_->horizontalSpacing();
    // The titles keep at least titlesWidth beside the buttons. Example: 28+24+12+280+12+actions
    // 200+12+more 32 = 600, so at 600 pixels the buttons stand beside and at 599 they go under.
    const int beside = m.left() + m.right() + top_->itemAtPosition(0, 0)->sizeHint().width() + spacing + titlesWidth
        + spacing + actions_->sizeHint().width() + spacing + more_->sizeHint().width();
    place(width() >= beside);
}

void GitRepositoryCard::place(bool beside)
{
    // This skips the remove and re-add on every resize that keeps the same placement.
    if (placed_ && beside == beside_)
        return;
    placed_ = true;
    beside_ = beside;
    // Taken out first so the widget never sits in two cells of the grid.
    top_->removeWidget(actions_);
    if (beside)
        top_->addWidget(actions_, 0, 2, Qt::AlignTop);
    else
        top_->addWidget(actions_, 1, 1, 1, 3);
    // minimumSizeHint depends on beside_, so the layout must ask for it again.
    updateGeometry();
}
