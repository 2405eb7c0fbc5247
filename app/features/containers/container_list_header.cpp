/*
 * Builds the top of the Containers page and keeps it in step with the screen's state.
 * makeContainerListBar creates the app bar, and showContainerListBar later retitles it and hides
 * its controls during a selection. makeContainerListHeaderArea lays out a hidden notice slot, the
 * search field with a hidden clear action, and the filter bar. containerListQuery turns the search
 * text and chosen filters into a request filter. showContainerCounters rebuilds the stats on every
 * call and replaces the banner inside the slot that the header area made.
 */
#include "features/containers/container_list_header.h"

#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/ellipsis_label.h"
#include "widgets/notice_banner.h"
#include "widgets/page_intro.h"
#include "widgets/primary_action.h"
#include "widgets/summary_stat.h"

#include <QAction>
#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

ContainerListBar makeContainerListBar(QWidget* page, bool isAdmin, const PrimaryAction& create)
{
    // For a non-administrator, select and createBox stay null, and showContainerListBar relies on
    // that by testing them before use.
    ContainerListBar bar;
    bar.bar = new AppBar(page, QStringLiteral("Containers"));
    bar.refresh = new QToolButton(bar.bar);
    bar.refresh->setIcon(AppIcons::icon(AppIcons::Ref("refresh"), AppTheme::current().colors.onSurfaceVariant));
    bar.refresh->setToolTip(QStringLiteral("Refresh"));
    bar.refresh->setAccessibleName(QStringLiteral("Refresh"));
    bar.bar->addTrailing(bar.refresh);
    if (isAdmin) {
        bar.select = new QPushButton(bar.bar);
        bar.select->setObjectName(QStringLiteral("selectButton"));
        AppTheme::setRole(bar.select, "text");
        bar.bar->addTrailing(bar.select);
        // The create control is wrapped in a zero-margin box so that showContainerListBar can hide
        // and show it as one widget, whatever appBarAction returns.
        bar.createBox = new QWidget(bar.bar);
        auto* createLayout = new QHBoxLayout(bar.createBox);
        createLayout->setContentsMargins(0, 0, 0, 0);
        createLayout->addWidget(create.appBarAction(bar.createBox));
        bar.bar->addTrailing(bar.createBox);
    }
    return bar;
}

void showContainerListBar(const ContainerListBar& bar, bool selectionMode, int selected)
{
    // In selection mode with selected at 3 the title reads "3 selected"; selected is not checked,
    // so 0 gives "0 selected".
    bar.bar->title()->setText(
        selectionMode ? QStringLiteral("%1 selected").arg(selected) : QStringLiteral("Containers"));
    bar.refresh->setVisible(!selectionMode);
    // Only the administrator's bar has select and createBox.
    if (bar.select) {
        bar.select->setText(selectionMode ? QStringLiteral("Cancel selection") : QStringLiteral("Select"));
        bar.select->setIcon(
            AppIcons::icon(AppIcons::Ref(selectionMode ? "close" : "checklist"), AppTheme::current().colors.primary));
    }
    if (bar.createBox)
        bar.createBox->setVisible(!selectionMode);
}

ContainerListHeaderArea makeContainerListHeaderArea(QWidget* parent)
{
    // The theme colors are read once here for the icons created below.
    const ColorScheme& c = AppTheme::current().colors;
    ContainerListHeaderArea area;
    area.widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(area.widget);
    layout->setContentsMargins(16, 8, 16, 0);
    layout->setSpacing(8);
    area.noticeSlot = new QWidget(area.widget);
    auto* noticeLayout = new QVBoxLayout(area.noticeSlot);
    noticeLayout->setContentsMargins(0, 0, 0, 0);
    // The slot starts hidden, and showContainerCounters shows it only when some container's server
    // is disconnected.
    area.noticeSlot->hide();
    layout->addWidget(area.noticeSlot);

    area.search = new QLineEdit(area.widget);
    area.search->setObjectName(QStringLiteral("containerSearch"));
    area.search->setPlaceholderText(QStringLiteral("Search by container name"));
    area.search->setAccessibleName(QStringLiteral("Search by container name"));
    area.search->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    area.clearSearch = area.search->addAction(
        AppIcons::icon(AppIcons::Ref("close"), c.onSurfaceVariant), QLineEdit::TrailingPosition);
    area.clearSearch->setToolTip(QStringLiteral("Clear search"));
    area.clearSearch->setText(QStringLiteral("Clear search"));
    // The clear action starts hidden; the screen's textChanged handler shows it whenever the field
    // holds text.
    area.clearSearch->setVisible(false);

    area.filterBar = new ContainerFilterBar(area.widget);
    // The search field is not added to this layout; it is handed to the filter bar, which is the
    // only child added here after the slot.
    area.filterBar->setSearch(area.search);
    layout->addWidget(area.filterBar);
    return area;
}

ContainerListFilter containerListQuery(const QString& search, const ContainerFilters& filters)
{
    ContainerListFilter q;
    // Trimming means a search of only spaces sends an empty name, which matches the trimmed test
    // in hasActiveFilters.
    q.name = search.trimmed();
    // An unset filter is sent as an empty string.
    q.serverId = filters.server.value_or(QString());
    q.image = filters.image.value_or(QString());
    q.status = filters.status.value_or(QString());
    q.ownerId = filters.owner.value_or(QString());
    q.environment = filters.environment.value_or(QString());
    // Only one tag can be chosen, so it is wrapped in a one-element list; with no tag the list
    // stays empty.
    if (filters.tag)
        q.tags = QStringList{*filters.tag};
    return q;
}

void showContainerCounters(const QList<int>& numbers, PageIntro* intro, QWidget* noticeSlot, NoticeBanner*& notice)
{
    // The function expects at least six entries, in the order that containerFleetNumbers returns
    // them.
    const int total = numbers[0], running = numbers[1], attention = numbers[2], stopped = numbers[3],
              failed = numbers[4], unknown = numbers[5];
    QList<QWidget*> stats;
    // With a total of 0 the list stays empty and the intro shows no stats. For example,
    // {5,3,1,2,0,0} gives "3 running", "1 need attention", "2 stopped" and "5 total": running,
    // stopped and total always show, and the others show only when above zero.
    if (total > 0) {
        stats.append(new SummaryStat(QString::number(running), QStringLiteral("running"),
            running > 0 ? std::optional(QColor::fromRgba(0xFF4CC26A)) : std::nullopt));
        if (attention > 0)
            stats.append(new SummaryStat(
                QString::number(attention), QStringLiteral("need attention"), QColor::fromRgba(0xFFE0A93B)));
        stats.append(new SummaryStat(QString::number(stopped), QStringLiteral("stopped")));
        if (failed > 0)
            stats.append(
                new SummaryStat(QString::number(failed), QStringLiteral("failed"), QColor::fromRgba(0xFFF0625A)));
        if (unknown > 0)
            stats.append(new SummaryStat(QString::number(unknown), QStringLiteral("unknown")));
        stats.append(new SummaryStat(QString::number(total), QStringLiteral("total")));
    }
    intro->setStats(stats);

    // The old banner is scheduled for deletion and the caller's pointer is cleared first, so each
    // call leaves at most one banner.
    if (notice) {
        notice->deleteLater();
        notice = nullptr;
    }
    if (unknown > 0) {
        // With unknown at 1 the title uses the singular; with 4 it reads "4 containers are on a
        // disconnected server".
        const QString title = unknown == 1 ? QStringLiteral("1 container is on a disconnected server")
                                           : QStringLiteral("%1 containers are on a disconnected server").arg(unknown);
        notice = new NoticeBanner(StatusTone::Warning, AppIcons::Ref("link_off"), title,
            QStringLiteral("Their status is from the server's last report and may be out of date. Actions are "
                           "unavailable until its agent reconnects."),
            {}, {}, noticeSlot);
        // The slot's layout is the QVBoxLayout that makeContainerListHeaderArea gave it, so the
        // slot must come from there.
        noticeSlot->layout()->addWidget(notice);
    }
    noticeSlot->setVisible(unknown > 0);
}
