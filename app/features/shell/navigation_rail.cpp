#include "features/shell/navigation_rail.h"

#include "features/shell/account_menu.h"
#include "features/shell/app_brand.h"
#include "features/shell/nav_destination_button.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/flush_column.h"
#include "widgets/focus_keeper.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

NavigationRail::NavigationRail(
    const QList<ModuleDestination>& modules, bool withAccountMenu, std::optional<QString> email, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("navigationRail"));
    // The focus of a page's control that turns busy never falls into the rail (its collapse button, a
    // destination): the next Space would fold the rail or leave the page.
    FocusKeeper::keepOut(this);
    AppTheme::setRole(this, "surfaceLow");
    auto* layout = flushColumn(this);

    // The brand stays put; the destinations scroll when the window is too short for them.
    brand_ = new AppBrand(this);
    layout->addWidget(brand_);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar in the layout would take its width from the 72-pixel rail and cut the labels, so a
    // thin indicator is drawn over the destinations instead; the wheel and Tab scroll them too.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    for (int i = 0; i < modules.size(); ++i) {
        const ModuleDestination& m = modules[i];
        auto* button = new NavDestinationButton(m.icon, m.selectedIcon, m.longLabel, content);
        button->setObjectName(QStringLiteral("railDestination%1").arg(i));
        connect(button, &NavDestinationButton::clicked, this, [this, i] { emit destinationChosen(i); });
        destinations_.append(button);
        labels_.append({m.longLabel, m.shortLabel});
        column->addWidget(button);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    indicator_ = new QScrollBar(Qt::Vertical, this);
    indicator_->setObjectName(QStringLiteral("railScrollIndicator"));
    indicator_->setFocusPolicy(Qt::NoFocus);
    indicator_->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 6px; }"));
    QScrollBar* source = scroll->verticalScrollBar();
    connect(source, &QScrollBar::rangeChanged, this, [this](int min, int max) {
        indicator_->setRange(min, max);
        indicator_->setPageStep(scroll_->verticalScrollBar()->pageStep());
        indicator_->setVisible(max > min);
    });
    connect(source, &QScrollBar::valueChanged, indicator_, &QScrollBar::setValue);
    connect(indicator_, &QScrollBar::valueChanged, source, &QScrollBar::setValue);
    indicator_->hide();
    connect(brand_, &AppBrand::toggleRequested, this, &NavigationRail::toggleRequested);

    if (withAccountMenu) {
        accountMenu_ = new AccountMenu(std::move(email), this);
        layout->addWidget(accountMenu_, 0, Qt::AlignLeft);
        layout->addSpacing(12);
        connect(accountMenu_, &AccountMenu::changePasswordRequested, this, &NavigationRail::changePasswordRequested);
        connect(accountMenu_, &AccountMenu::logoutRequested, this, &NavigationRail::logoutRequested);
    }
}

void NavigationRail::setSelected(int index)
{
    for (int i = 0; i < destinations_.size(); ++i)
        destinations_[i]->setSelected(i == index);
    if (index >= 0 && index < destinations_.size())
        scroll_->ensureWidgetVisible(destinations_[index], 0, 0);
}

void NavigationRail::setExtended(bool extended, int width)
{
    extended_ = extended;
    setFixedWidth(width);
    brand_->setExtended(extended);
    for (NavDestinationButton* d : destinations_)
        d->setShape(extended ? NavDestinationButton::Shape::Row : NavDestinationButton::Shape::Stacked);
    for (int i = 0; i < destinations_.size(); ++i)
        destinations_[i]->setLabel(extended ? labels_[i].first : labels_[i].second);
    if (!extended) {
        const QFont font = collapsedLabelFont(NavDestinationButton::stackedLabelRoom(width));
        for (NavDestinationButton* d : destinations_)
            d->setStackedFont(font);
    }
    if (accountMenu_)
        accountMenu_->setExtended(extended);
}

QFont NavigationRail::collapsedLabelFont(int room) const
{
    // The label style's font, letters closer together, then a pixel smaller at a time: the first in
    // which the widest short label, in the bolder weight of a selected one, fits.
    QFont font = AppText::labelMedium().font;
    font.setWeight(QFont::DemiBold);
    const qreal spacing = font.letterSpacing();
    auto fits = [&] {
        return std::all_of(labels_.begin(), labels_.end(),
            [&](const auto& l) { return QFontMetrics(font).horizontalAdvance(l.second) <= room; });
    };
    for (int size = font.pixelSize(); size >= 9; --size) {
        font.setPixelSize(size);
        for (qreal s : {spacing, 0.0}) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, s);
            if (fits())
                return font;
        }
    }
    return font;
}

void NavigationRail::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    placeIndicator();
}

void NavigationRail::placeIndicator()
{
    const QRect area = scroll_->geometry();
    indicator_->setGeometry(area.right() - 6, area.top(), 6, area.height());
    indicator_->setPageStep(scroll_->verticalScrollBar()->pageStep());
    indicator_->raise();
}
