#include "widgets/app_bar.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/page_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

AppBar::AppBar(QWidget* page, const QString& title, bool back)
    : QFrame(page)
{
    AppTheme::setRole(this, "appBar");
    setFixedHeight(56);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(back ? 4 : 16, 0, 16, 0);
    if (back)
        row_->addWidget(backButton(page, this));
    title_ = AppText::label(title, AppText::titleLarge(), this);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setTextFormat(Qt::PlainText);
    // A long name is cut rather than widening the page.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row_->addWidget(title_, 1);
}

QToolButton* AppBar::backButton(QWidget* page, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref("arrow_back"), AppTheme::current().colors.onSurface));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(QStringLiteral("Back"));
    connect(button, &QToolButton::clicked, page, [page] {
        if (PageNavigator* navigator = PageNavigator::of(page))
            navigator->pop();
    });
    return button;
}

void AppBar::addTrailing(QWidget* action)
{
    QMargins margins = row_->contentsMargins();
    margins.setRight(4);
    row_->setContentsMargins(margins);
    row_->addWidget(action);
}
