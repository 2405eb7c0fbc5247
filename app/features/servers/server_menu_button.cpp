/*
 * Builds the "More" tool button: an instant-popup menu holding one widget action whose row, a
 * RemoveRow, draws the icon, the title and the reason removal is unavailable. setRemoveEnabled
 * keeps the action's enabled state and the row's look in step. A click on the enabled row triggers
 * the action, which closes the menu and runs the stored onRemove callback. subtitle reads the row
 * back through the action's default widget.
 */
#include "features/servers/server_menu_button.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/status_tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace server_menu_button {
namespace {

// The menu row: icon, title and, while disabled, the reason. A click chooses it when enabled.
class RemoveRow : public QWidget {
public:
    // The subtitle text is set once here; setChoosable only shows or hides it.
    RemoveRow(QWidgetAction* action, QWidget* parent)
        : QWidget(parent)
        , action_(action)
    {
        setMinimumHeight(48);
        setMinimumWidth(240);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 4, 24, 4);
        layout->setSpacing(12);
        icon_ = new QLabel(this);
        icon_->setFixedSize(24, 24);
        layout->addWidget(icon_);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        title_ = AppText::label(QStringLiteral("Remove server"), AppText::bodyLarge(), this);
        subtitle_
            = AppText::label(QStringLiteral("Only disconnected servers can be removed"), AppText::bodySmall(), this);
        texts->addWidget(title_);
        texts->addWidget(subtitle_);
        layout->addLayout(texts, 1);
    }

    // Enabled, the icon and title take the failed tone's red; disabled, both take the muted
    // on-surface variant and the reason appears below. The widget itself is disabled too, so it
    // stops reacting.
    void setChoosable(bool enabled)
    {
        const ColorScheme& c = AppTheme::current().colors;
        const QColor red = toneColor(StatusTone::Failed);
        const QColor fg = enabled ? red : c.onSurfaceVariant;
        icon_->setPixmap(AppIcons::pixmap(AppIcons::Ref("delete"), fg, 24, devicePixelRatioF()));
        AppText::apply(title_, AppText::bodyLarge().withColor(enabled ? red : c.onSurfaceVariant));
        subtitle_->setVisible(!enabled);
        setEnabled(enabled);
    }

    // isVisibleTo(this) asks whether the label would show if the row were shown, so the answer
    // holds even while the menu is closed and the row hidden.
    QString subtitle() const { return subtitle_->isVisibleTo(this) ? subtitle_->text() : QString(); }

protected:
    // The row triggers its action itself on release. The enabled check and the test that the
    // pointer is still inside the row mean a click on a disabled row, or a press dragged off it,
    // does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && action_->isEnabled() && rect().contains(event->position().toPoint()))
            action_->trigger();
    }

private:
    QWidgetAction* action_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
};

} // namespace
} // namespace server_menu_button

// compact gives a fixed 28-pixel square with a 20-pixel icon and no padding; otherwise the icon is
// 24 pixels and the size is left to the style.
ServerMenuButton::ServerMenuButton(bool enabled, std::function<void()> onRemove, bool compact, QWidget* parent)
    : QToolButton(parent)
    , onRemove_(std::move(onRemove))
{
    setToolTip(QStringLiteral("More"));
    const int size = compact ? 20 : 24;
    setIcon(AppIcons::icon(AppIcons::Ref("more_vert"), AppTheme::current().colors.onSurfaceVariant));
    setIconSize(QSize(size, size));
    if (compact) {
        setFixedSize(28, 28);
        setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    }
    // The menu opens on any press, whether or not removing is allowed, so a disabled item can
    // still show its reason.
    setPopupMode(QToolButton::InstantPopup);

    auto* menu = new QMenu(this);
    item_ = new QWidgetAction(menu);
    item_->setText(QStringLiteral("Remove server"));
    item_->setData(QStringLiteral("remove"));
    auto* row = new server_menu_button::RemoveRow(item_, menu);
    item_->setDefaultWidget(row);
    menu->addAction(item_);
    // The menu is closed before the callback runs. The callback is copied first, so running it
    // does not depend on this button staying alive; an empty function is skipped.
    connect(item_, &QAction::triggered, this, [this, menu] {
        menu->close();
        if (const auto remove = onRemove_)
            remove();
    });
    setMenu(menu);
    // Applied last because setRemoveEnabled reaches the row through the action's default widget,
    // set just above.
    setRemoveEnabled(enabled);
}

void ServerMenuButton::setRemoveEnabled(bool enabled)
{
    item_->setEnabled(enabled);
    // The cast holds because the constructor always sets a RemoveRow as the default widget.
    static_cast<server_menu_button::RemoveRow*>(item_->defaultWidget())->setChoosable(enabled);
}

bool ServerMenuButton::removeEnabled() const
{
    return item_->isEnabled();
}

QAction* ServerMenuButton::removeAction() const
{
    return item_;
}

QString ServerMenuButton::subtitle() const
{
    return static_cast<server_menu_button::RemoveRow*>(item_->defaultWidget())->subtitle();
}
