/*
 * Builds a page's main action as widgets: a filled push button, that button inside a padded box
 * for an app bar, or a floating action button over a page. Each form calls the stored onPressed on
 * click only when it is set. Each also gets a WidthWatcher whose callback sets its visibility from
 * the compact flag, so the labelled forms and the floating one swap as the width changes.
 */
#include "widgets/primary_action.h"

#include "theme/app_theme.h"
#include "widgets/floating_action_button.h"
#include "widgets/width_watcher.h"

#include <QHBoxLayout>
#include <QPushButton>

PrimaryAction::PrimaryAction(QString label_, AppIcons::Ref icon_, std::function<void()> onPressed_)
    : label(std::move(label_))
    , icon(std::move(icon_))
    , onPressed(std::move(onPressed_))
{
}

QPushButton* PrimaryAction::inlineButton(QWidget* parent) const
{
    auto* button = new QPushButton(label, parent);
    AppTheme::setRole(button, "filled");
    button->setIcon(AppIcons::icon(icon, AppTheme::current().colors.onPrimary));
    // 18 px glyph and 4 px of its own before the text, 8 px in all with the style's gap.
    button->setIconSize(QSize(22, 18));
    // The callback is copied into the lambda, so the button keeps working after this PrimaryAction
    // is gone; an empty function makes a click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [callback = onPressed] {
        if (callback)
            callback();
    });
    // Hidden while compact, when fab() shows instead.
    new WidthWatcher(button, [button](bool compact) { button->setVisible(!compact); });
    return button;
}

QWidget* PrimaryAction::appBarAction(QWidget* parent) const
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 0, 12, 0);
    // The inner button keeps its own watcher; the box is hidden too, so its 16 px of margins (4
    // left, 12 right) leave no gap.
    auto* button = inlineButton(box);
    layout->addWidget(button);
    new WidthWatcher(box, [box](bool compact) { box->setVisible(!compact); });
    return box;
}

QAbstractButton* PrimaryAction::fab(QWidget* page) const
{
    auto* button = new FloatingActionButton(AppIcons::icon(icon, AppTheme::current().colors.onPrimary), label, page);
    QObject::connect(button, &QAbstractButton::clicked, button, [callback = onPressed] {
        if (callback)
            callback();
    });
    new WidthWatcher(button, [button](bool compact) { button->setVisible(compact); });
    return button;
}
