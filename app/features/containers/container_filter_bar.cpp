/*
 * Holds the container list's filter values and draws the bar that edits them. ContainerFilters
 * lets callers reach each of its six optional values through a Field index and counts how many are
 * set. The bar builds a compact row (the "Filters" toggle and a clear button), a wrapping panel of
 * labelled combo boxes (six filter menus, group-by and a second clear button), and two slots that
 * can hold the page's search field. The list screen passes the whole state to show() on every
 * update: fill() refills a menu only when its entries change and moves the selection with signals
 * blocked, so only a user's choice reaches filterChosen or groupByChosen.
 */
#include "features/containers/container_filter_bar.h"

#include "features/containers/container_view.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/drop_down_width.h"
#include "widgets/eliding_combo_box.h"
#include "widgets/flow_layout.h"
#include "widgets/focus_keeper.h"
#include "widgets/plain_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Tag leaves the switch to the final return, so every path returns a reference; a value outside
// the enum also lands on tag.
std::optional<QString>& ContainerFilters::operator[](Field field)
{
    switch (field) {
    case Server:
        return server;
    case Image:
        return image;
    case Status:
        return status;
    case Owner:
        return owner;
    case Environment:
        return environment;
    case Tag:
        break;
    }
    return tag;
}

const std::optional<QString>& ContainerFilters::operator[](Field field) const
{
    // Reuses the non-const lookup; the cast only removes const for the call, and the result is
    // returned as const.
    return const_cast<ContainerFilters&>(*this)[field];
}

int ContainerFilters::activeCount() const
{
    // Each set value adds one; the leading int() makes the sum an int, so all six set gives 6.
    return int(server.has_value()) + image.has_value() + status.has_value() + owner.has_value()
        + environment.has_value() + tag.has_value();
}

namespace {

// Both tables are indexed by the Field value, so their order must follow the enum: Server, Image,
// Status, Owner, Environment, Tag.
const char* const names[] = {"Server", "Image", "Status", "Owner", "Environment", "Tag"};
// The widest a filter menu gets: a server, a status or an environment shows whole, a long image or owner
// is elided.
constexpr int menuWidth = 120;
const char* const objectNames[]
    = {"serverFilter", "imageFilter", "statusFilter", "ownerFilter", "environmentFilter", "tagFilter"};

QPushButton* clearButton(QWidget* parent)
{
    auto* b = new QPushButton(AppIcons::icon(AppIcons::Ref("filter_alt_off"), AppTheme::current().colors.primary),
        QStringLiteral("Clear filters"), parent);
    AppTheme::setRole(b, "text");
    return b;
}

// Plain texts such as statuses serve as both the shown label and the filter value.
QList<std::pair<QString, QString>> textsAsOptions(const QStringList& texts)
{
    QList<std::pair<QString, QString>> out;
    out.reserve(texts.size());
    for (const QString& t : texts)
        out.append({t, t});
    return out;
}

// Servers and owners arrive as (id, label) pairs, while the menus store (label, value), so the id
// becomes the value sent in filterChosen.
QList<std::pair<QString, QString>> swapped(const QList<std::pair<QString, QString>>& idToLabel)
{
    QList<std::pair<QString, QString>> out;
    out.reserve(idToLabel.size());
    for (const auto& [id, label] : idToLabel)
        out.append({label, id});
    return out;
}

} // namespace

ContainerFilterBar::ContainerFilterBar(QWidget* parent)
    : QWidget(parent)
{
    FocusKeeper::markOwnEffect(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // The search field sits in one of two slots; one holds it at a time.
    auto slot = [](QWidget* parent) {
        auto* box = new QWidget(parent);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        box->hide();
        return box;
    };
    // The compact slot comes first in the column, so in a compact window the search sits above the
    // toggle row.
    compactSearchSlot_ = slot(this);
    layout->addWidget(compactSearchSlot_);

    row_ = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    toggle_ = new QPushButton(QStringLiteral("Filters"), row_);
    toggle_->setObjectName(QStringLiteral("filtersToggle"));
    connect(toggle_, &QPushButton::clicked, this, &ContainerFilterBar::toggleRequested);
    rowLayout->addWidget(toggle_);
    rowLayout->addStretch(1);
    rowClear_ = clearButton(row_);
    connect(rowClear_, &QPushButton::clicked, this, &ContainerFilterBar::clearRequested);
    rowLayout->addWidget(rowClear_);
    layout->addWidget(row_);

    panel_ = new QWidget(this);
    auto* flow = new FlowLayout(panel_, 12, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto labelled = [this](const QString& label, QComboBox* combo) {
        auto* box = new QWidget(panel_);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        QLabel* l
            = AppText::label(label, AppText::labelLarge().withColor(AppTheme::current().colors.onSurfaceVariant), box);
        l->setBuddy(combo);
        h->addWidget(l);
        combo->setParent(box);
        // Narrow, so that the menus share few rows and the list starts high, and one width whatever is
        // chosen, so that a choice moves nothing.
        DropDownWidth::fitCurrent(combo, menuWidth);
        h->addWidget(combo);
        return box;
    };
    // Leading the menus, so that the search and the menus share their rows and the list starts high.
    wideSearchSlot_ = slot(panel_);
    wideSearchSlot_->setFixedWidth(256);
    flow->addWidget(wideSearchSlot_);
    // One pass for each of the six fields, in enum order, filling menus_ at the same index.
    for (int f = 0; f < 6; ++f) {
        Menu& m = menus_[f];
        m.combo = new ElidingComboBox;
        m.combo->setObjectName(QString::fromLatin1(objectNames[f]));
        m.combo->setAccessibleName(QString::fromLatin1(names[f]));
        // The "All" item at index 0 carries no data, which the activated handler reads as clearing
        // the filter.
        m.combo->addItem(QStringLiteral("All"));
        m.box = labelled(QString::fromLatin1(names[f]) + QLatin1Char(':'), m.combo);
        flow->addWidget(m.box);
        const auto field = ContainerFilters::Field(f);
        // activated fires only for user choices. An invalid item value, from "All", emits nullopt;
        // any other emits the item's value, so choosing a server labelled "web" sends that
        // server's id.
        connect(m.combo, &QComboBox::activated, this, [this, field](int i) {
            const QVariant value = menus_[field].combo->itemData(i);
            emit filterChosen(field, value.isValid() ? std::optional(value.toString()) : std::nullopt);
        });
    }
    groupBy_ = new ElidingComboBox;
    groupBy_->setObjectName(QStringLiteral("groupByMenu"));
    groupBy_->setAccessibleName(QStringLiteral("Group by"));
    for (const QString& key : groupByKeys())
        groupBy_->addItem(groupByLabel(key), key);
    groupByBox_ = labelled(QStringLiteral("Group by:"), groupBy_);
    flow->addWidget(groupByBox_);
    connect(
        groupBy_, &QComboBox::activated, this, [this](int i) { emit groupByChosen(groupBy_->itemData(i).toString()); });
    panelClear_ = clearButton(panel_);
    connect(panelClear_, &QPushButton::clicked, this, &ContainerFilterBar::clearRequested);
    flow->addWidget(panelClear_);
    layout->addWidget(panel_);
}

void ContainerFilterBar::setSearch(QWidget* search)
{
    search_ = search;
    // Starts in the compact slot; the next show() moves it to the wide slot if the window is wide.
    compactSearchSlot_->layout()->addWidget(search);
    compactSearchSlot_->show();
}

QComboBox* ContainerFilterBar::menu(ContainerFilters::Field field) const
{
    return menus_[field].combo;
}

void ContainerFilterBar::fill(
    Menu& menu, const QList<std::pair<QString, QString>>& options, const std::optional<QString>& current)
{
    QList<std::pair<QString, QString>> entries = options;
    // A chosen value that the options no longer hold stays as an entry showing the value itself.
    if (current && std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == *current; }))
        entries.append({*current, *current});
    // Compares labels and values together, so a renamed server also triggers a refill.
    if (entries != menu.entries) {
        // Refilled only when the entries change, so a poll leaves an open menu alone.
        QSignalBlocker block(menu.combo);
        // Removes everything after "All", which stays at index 0.
        while (menu.combo->count() > 1)
            menu.combo->removeItem(1);
        const QFontMetrics fm(menu.combo->font());
        for (const auto& [label, value] : entries) {
            // Labels are cut to 220 pixels with an ellipsis; the tooltip keeps the full label.
            menu.combo->addItem(fm.elidedText(label, Qt::ElideRight, 220), value);
            menu.combo->setItemData(menu.combo->count() - 1, plainToolTip(label), Qt::ToolTipRole);
        }
        menu.entries = entries;
    }
    // Index 0 ("All") when nothing is chosen; otherwise one past the matching entry, because "All"
    // is before the entries. With duplicate values the last match wins.
    int at = 0;
    if (current)
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].second == *current)
                at = i + 1;
    if (menu.combo->currentIndex() != at) {
        QSignalBlocker block(menu.combo);
        menu.combo->setCurrentIndex(at);
    }
}

void ContainerFilterBar::show(const ContainerFilterOptions& options, const ContainerFilters& filters,
    const QString& groupBy, bool hasActiveFilters, bool compact, bool open)
{
    fill(menus_[ContainerFilters::Server], swapped(options.servers), filters.server);
    fill(menus_[ContainerFilters::Status], textsAsOptions(options.statuses), filters.status);
    fill(menus_[ContainerFilters::Image], textsAsOptions(options.images), filters.image);
    fill(menus_[ContainerFilters::Owner], swapped(options.owners), filters.owner);
    fill(menus_[ContainerFilters::Environment], textsAsOptions(options.environments), filters.environment);
    fill(menus_[ContainerFilters::Tag], textsAsOptions(options.tags), filters.tag);
    // Image, Owner, Environment and Tag hide when they have no options and no chosen value; Server
    // and Status always show.
    menus_[ContainerFilters::Image].box->setVisible(!options.images.isEmpty() || filters.image);
    menus_[ContainerFilters::Owner].box->setVisible(!options.owners.isEmpty() || filters.owner);
    menus_[ContainerFilters::Environment].box->setVisible(!options.environments.isEmpty() || filters.environment);
    menus_[ContainerFilters::Tag].box->setVisible(!options.tags.isEmpty() || filters.tag);
    {
        QSignalBlocker block(groupBy_);
        // A key missing from groupByKeys() gives -1, which is raised to the first item.
        groupBy_->setCurrentIndex(std::max(0, int(groupByKeys().indexOf(groupBy))));
    }

    if (search_) {
        QWidget* slot = compact ? compactSearchSlot_ : wideSearchSlot_;
        // Moves the field only when its slot changes; adding it to the other slot's layout
        // reparents it, which can take focus away, so focus is given back if it was there.
        if (search_->parentWidget() != slot) {
            const bool focused = search_->hasFocus();
            slot->layout()->addWidget(search_);
            search_->show();
            if (focused)
                search_->setFocus();
        }
        compactSearchSlot_->setVisible(compact);
        wideSearchSlot_->setVisible(!compact);
    }

    const int active = filters.activeCount();
    row_->setVisible(compact);
    // For example, two set filters give "Filters (2)".
    toggle_->setText(active == 0 ? QStringLiteral("Filters") : QStringLiteral("Filters (%1)").arg(active));
    toggle_->setIcon(
        AppIcons::icon(AppIcons::Ref(open ? "expand_less" : "tune"), AppTheme::current().colors.onSurfaceVariant));
    rowClear_->setVisible(compact && hasActiveFilters);
    // In the wrapping row its room is kept while it is hidden: choosing a filter brings it without moving
    // the list under the pointer (it would wrap onto a line of its own, or make the last line taller).
    QSizePolicy kept = panelClear_->sizePolicy();
    // The policy is written only when its retain flag changes, so that repeated show() calls with
    // the same layout leave the button's policy untouched.
    if (kept.retainSizeWhenHidden() != !compact) {
        kept.setRetainSizeWhenHidden(!compact);
        panelClear_->setSizePolicy(kept);
    }
    panelClear_->setVisible(!compact && hasActiveFilters);
    // A wide window always shows the panel; a compact one shows it only while the toggle has it
    // open.
    panel_->setVisible(!compact || open);
}
