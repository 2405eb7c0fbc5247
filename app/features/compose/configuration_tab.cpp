/*
 * Builds the Deploy page's Config tab as one flush column: an information row with an icon and a
 * wrapped note on where each kind of setting is edited, then a horizontal divider, then the
 * environment variable groups screen. The groups screen gets the API client and a stretch factor
 * of 1, so it takes all the height left over.
 */
#include "features/compose/configuration_tab.h"

#include "features/compose/env_var_groups_screen.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/flush_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ConfigurationTab::ConfigurationTab(ApiClient* client, QWidget* parent)
    : QWidget(parent)
{
    const QColor outline = AppTheme::current().colors.outline;
    auto* layout = flushColumn(this);
    auto* info = new QWidget(this);
    auto* il = new QHBoxLayout(info);
    il->setContentsMargins(16, 12, 16, 12);
    il->setSpacing(10);
    auto* icon = new QLabel(info);
    // The icon is drawn at 18 pixels for the widget's device pixel ratio, and the label is fixed
    // at that size so the layout cannot stretch it.
    icon->setPixmap(AppIcons::pixmap(AppIcons::Ref("info"), outline, 18, devicePixelRatioF()));
    icon->setFixedSize(18, 18);
    // AlignTop keeps the icon level with the note's first line when the note wraps.
    il->addWidget(icon, 0, Qt::AlignTop);
    QLabel* text = AppText::label(
        QStringLiteral(
            "Volume mapping, port mapping, restart policy, CPU/memory resource limits, and health checks are "
            "edited per-service on a Compose file's visual editor. Groups here are selectable when deploying. "
            "Custom networks (top-level networks + per-service networks) are declared in the Compose YAML "
            "and created per deployment."),
        AppText::bodySmall().withColor(outline), info);
    text->setObjectName(QStringLiteral("configInfo"));
    text->setWordWrap(true);
    il->addWidget(text, 1);
    layout->addWidget(info);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    layout->addWidget(new EnvVarGroupsScreen(client, this), 1);
}
