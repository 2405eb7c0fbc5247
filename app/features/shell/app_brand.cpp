/*
 * Builds the rail's header: a row of logo and name, plus one toggle button that emits
 * toggleRequested. setExtended moves that toggle between the end of the row when extended and a
 * centred line of its own below the row when collapsed, and swaps its icon, tooltip and accessible
 * name to match.
 */
#include "features/shell/app_brand.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

AppBrand::AppBrand(QWidget* parent)
    : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    row_ = new QWidget(this);
    auto* row = new QHBoxLayout(row_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    logo_ = new AppLogo(36, row_);
    TextStyle style = AppText::titleMedium();
    style.font.setWeight(QFont::Bold);
    name_ = AppText::label(QStringLiteral("Vornick"), style, row_);
    name_->setMinimumWidth(0);
    // The ignored width lets the name shrink as the rail narrows instead of holding the rail wide.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("railToggle"));
    toggle_->setIconSize(QSize(24, 24));
    row->addWidget(logo_);
    row->addWidget(name_, 1);
    layout_->addWidget(row_);
    connect(toggle_, &QToolButton::clicked, this, &AppBrand::toggleRequested);
    setExtended(true);
}

void AppBrand::setExtended(bool extended)
{
    const QColor color = AppTheme::current().colors.onSurfaceVariant;
    auto* row = static_cast<QHBoxLayout*>(row_->layout());
    if (extended) {
        layout_->setContentsMargins(16, 12, 8, 12);
        logo_->setToolTip(QString());
        name_->show();
        // The one toggle sits at the end of the row here, and on its own centred line below the
        // row when collapsed.
        row->addWidget(toggle_);
        toggle_->setIcon(AppIcons::icon(AppIcons::Ref("chevron_left"), color));
        toggle_->setToolTip(QStringLiteral("Collapse menu"));
    } else {
        // Zero side margins let the logo and toggle centre in the narrow rail.
        layout_->setContentsMargins(0, 8, 0, 8);
        // The logo carries the name as a tooltip while the name is hidden.
        logo_->setToolTip(QStringLiteral("Vornick"));
        name_->hide();
        layout_->addWidget(toggle_, 0, Qt::AlignHCenter);
        toggle_->setIcon(AppIcons::icon(AppIcons::Ref("chevron_right"), color));
        toggle_->setToolTip(QStringLiteral("Expand menu"));
    }
    // The accessible name follows the tooltip, so it reads as collapsing or expanding the menu.
    toggle_->setAccessibleName(toggle_->toolTip());
    // Collapsed, the logo centres in the row; an empty alignment returns it to the layout's
    // default placement.
    row->setAlignment(logo_, extended ? Qt::Alignment() : Qt::AlignHCenter);
}
