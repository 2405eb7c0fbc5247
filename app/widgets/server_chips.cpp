#include "widgets/server_chips.h"

#include "theme/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/focus_keeper.h"
#include "widgets/plain_text.h"

#include <QPushButton>

void KnownServers::record(const QString& id, const QString& name)
{
    if (const auto at = index_.constFind(id); at != index_.constEnd()) {
        entries_[*at].second = name;
        return;
    }
    index_.insert(id, entries_.size());
    entries_.append({id, name});
}

QString KnownServers::nameOf(const QString& id) const
{
    const auto at = index_.constFind(id);
    return at == index_.constEnd() ? QString() : entries_[*at].second;
}

ServerChipRow::ServerChipRow(std::function<void(std::optional<QString>)> onChosen, QWidget* parent)
    : QWidget(parent)
    , onChosen_(std::move(onChosen))
    , flow_(new FlowLayout(this, 8, 8))
{
    setObjectName(QStringLiteral("serverChips"));
    // Chips and what stands beside them (clear filters, page-wide actions) are never where the focus of a
    // control that turned busy falls.
    FocusKeeper::markOwnEffect(this);
    flow_->setContentsMargins(0, 0, 0, 0);
}

void ServerChipRow::setServers(const KnownServers& servers, const std::optional<QString>& selected)
{
    // The same servers keep their chips, and with them the keyboard focus on one (a chip pressed by Space
    // stays where the user works): only which one is chosen changes.
    if (!chips_.isEmpty() && servers.entries() == shownServers_) {
        shownSelected_ = selected;
        for (qsizetype i = 0; i < chips_.size(); ++i) {
            const std::optional<QString> id
                = i == 0 ? std::nullopt : std::optional<QString>(shownServers_.at(i - 1).first);
            chips_[i]->setChecked(id == selected);
        }
        return;
    }
    shownServers_ = servers.entries();
    shownSelected_ = selected;
    for (QPushButton* chip : chips_)
        delete chip;
    chips_.clear();
    for (QWidget* w : trailing_)
        flow_->removeWidget(w);

    auto addChip = [this](const QString& label, std::optional<QString> id, bool checked) {
        auto* chip = new QPushButton(plainMenuText(label), this);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        chip->setChecked(checked);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, chip, id] {
            chip->setChecked(id == shownSelected_); // the page marks the chosen chip after its reload
            onChosen_(id);
        });
        flow_->addWidget(chip);
        chips_.append(chip);
    };
    addChip(QStringLiteral("All servers"), std::nullopt, !selected);
    for (const auto& [id, name] : servers.entries())
        addChip(name, id, selected && *selected == id);
    for (QWidget* w : trailing_)
        flow_->addWidget(w);
}

void ServerChipRow::addTrailing(QWidget* widget)
{
    widget->setParent(this);
    trailing_.append(widget);
    flow_->addWidget(widget);
}

QPushButton* ServerChipRow::chip(const QString& label) const
{
    for (QPushButton* c : chips_)
        if (c->text() == plainMenuText(label))
            return c;
    return nullptr;
}
