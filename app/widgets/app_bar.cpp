#include "widgets/app_bar.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/focus_keeper.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {
// The title starts 16 px in, or 4 px after the back button; actions end 8 px from the edge.
constexpr int startMargin = 16, backMargin = 4, endMargin = 8, actionSpacing = 4;
} // namespace

AppBar::AppBar(QWidget* page, const QString& title, bool back)
    : QFrame(page)
{
    AppTheme::setRole(this, "appBar");
    // Its actions act on the whole page: the focus of a control that turns busy never falls here.
    FocusKeeper::markOwnEffect(this);
    setFixedHeight(56);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(back ? backMargin : startMargin, 0, endMargin, 0);
    row_->setSpacing(actionSpacing);
    if (back) {
        row_->addWidget(backButton(page, this));
        row_->addSpacing(8);
    }
    title_ = new EllipsisLabel(title, this);
    AppText::apply(title_, AppText::titleLarge());
    title_->setObjectName(QStringLiteral("pageTitle"));
    row_->addWidget(title_, 1);
}

QToolButton* AppBar::iconButton(const AppIcons::Ref& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(icon, AppTheme::current().colors.onSurfaceVariant));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

QToolButton* AppBar::backButton(QWidget* page, QWidget* parent)
{
    auto* button = iconButton(AppIcons::Ref("arrow_back"), QStringLiteral("Back"), parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref("arrow_back"), AppTheme::current().colors.onSurface));
    // The focus of a control that turns busy never falls here: the next Space would close the page.
    FocusKeeper::keepOut(button);
    connect(button, &QToolButton::clicked, page, [page] {
        if (PageNavigator* navigator = PageNavigator::of(page))
            navigator->back();
    });
    return button;
}

void AppBar::addTrailing(QWidget* action)
{
    row_->addWidget(action);
}

ProgressSpinner* AppBar::addBusySpinner(int size)
{
    auto* spinner = new ProgressSpinner(size, this);
    spinner->hide();
    row_->insertWidget(row_->indexOf(title_) + 1, spinner);
    return spinner;
}

QToolButton* AppBar::addIconAction(const AppIcons::Ref& icon, const QString& tip)
{
    QToolButton* button = iconButton(icon, tip, this);
    addTrailing(button);
    return button;
}
