/*
 * Builds the More bottom sheet as a QDialog with a drag handle, one row for each module from
 * position 4 on, a divider, an account block when an email is known, and password and logout rows
 * unless access is local. Each row's click records a string answer through choose() and accepts
 * the dialog, so the caller reads answer() once the dialog returns. All rows get their look from
 * sheetRow.
 */
#include "features/shell/more_sheet.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Selection colours the icon and, through the style sheet, the row's background and text; rows
// have no default-button behaviour, so Enter does not trigger the wrong row.
QPushButton* sheetRow(const AppIcons::Ref& icon, const QString& title, bool selected, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* row = new QPushButton(title, parent);
    row->setIcon(AppIcons::icon(icon, selected ? c.onPrimaryContainer : c.onSurfaceVariant));
    row->setIconSize(QSize(24, 24));
    row->setCursor(Qt::PointingHandCursor);
    row->setAutoDefault(false);
    QColor hover = c.onSurface;
    // The hover colour keeps its 8% alpha through HexArgb, which a plain colour name would drop;
    // on focus the padding narrows from 16 to 14 pixels to make room for the 2-pixel border, so
    // the text does not shift.
    hover.setAlphaF(0.08);
    // The keyboard's row shows the focus ring that every button shows.
    row->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none; border-radius: 0;"
                       " min-height: 56px; background: %1; color: %2; font-size: 15px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border: 2px solid %4; padding: 0 14px; }")
            .arg(selected ? c.primaryContainer.name() : QStringLiteral("transparent"),
                (selected ? c.onPrimaryContainer : c.onSurface).name(), hover.name(QColor::HexArgb), c.primary.name()));
    row->setProperty("selected", selected);
    return row;
}

} // namespace

MoreSheet::MoreSheet(const QList<ModuleDestination>& modules, int selected, std::optional<QString> email,
    bool localAccess, QWidget* parent)
    : QDialog(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("moreSheet"));
    AppTheme::setRole(this, "sheet");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto* handle = new QFrame(this);
    handle->setFixedSize(32, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(c.onSurfaceVariant.name()));
    layout->addSpacing(16);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    // Starts at 4 to match BottomNavigationBar::directCount, whose buttons already cover the first
    // four modules; each answer carries the module's position in the full list, e.g. "module:6".
    for (int i = 4; i < modules.size(); ++i) {
        const ModuleDestination& m = modules[i];
        const bool isSelected = i == selected;
        auto* row = sheetRow(isSelected ? m.selectedIcon : m.icon, m.longLabel, isSelected, this);
        connect(row, &QPushButton::clicked, this, [this, i] { choose(QStringLiteral("module:%1").arg(i)); });
        layout->addWidget(row);
    }
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(c.outlineVariant.name()));
    layout->addWidget(divider);

    // The account block appears only when the user's email was read, so a failed read leaves it
    // out.
    if (email) {
        auto* account = new QWidget(this);
        auto* row = new QHBoxLayout(account);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        auto* avatar = new QLabel(account);
        avatar->setFixedSize(40, 40);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(AppIcons::pixmap(AppIcons::Ref("person"), c.onPrimaryContainer, 20, devicePixelRatioF()));
        avatar->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(c.primaryContainer.name()));
        row->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* address = AppText::label(*email, AppText::bodyLarge(), account);
        address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(address);
        texts->addWidget(AppText::label(localAccess ? QStringLiteral("Local access") : QStringLiteral("Signed in"),
            AppText::bodyMedium().withColor(c.onSurfaceVariant), account));
        row->addLayout(texts, 1);
        layout->addWidget(account);
    }
    // Under local access the sheet offers only modules, so its only possible answers are
    // "module:<position>" ones.
    if (!localAccess) {
        auto* password = sheetRow(AppIcons::Ref("password"), QStringLiteral("Change password"), false, this);
        connect(password, &QPushButton::clicked, this, [this] { choose(QStringLiteral("password")); });
        layout->addWidget(password);
        auto* logout = sheetRow(AppIcons::Ref("logout"), QStringLiteral("Log out"), false, this);
        connect(logout, &QPushButton::clicked, this, [this] { choose(QStringLiteral("logout")); });
        layout->addWidget(logout);
    }
}

// answer_ is set before accept() so it is already in place when the awaiting caller resumes.
void MoreSheet::choose(const QString& answer)
{
    answer_ = answer;
    accept();
}
