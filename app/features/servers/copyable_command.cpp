/*
 * Shows a command in a selectable, wrapping monospace label beside a copy button. The label's text
 * is the only copy of the command, so setCommand and command write and read it directly, and copy
 * puts that text on the clipboard and then raises a snack bar.
 */
#include "features/servers/copyable_command.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

CopyableCommand::CopyableCommand(const QString& command, QWidget* parent)
    : QFrame(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("copyableCommand"));
    // The object name limits the rule to this frame, so its background and rounded corners do not
    // cascade into the label or the button.
    setStyleSheet(QStringLiteral("#copyableCommand { background: %1; border-radius: 8px; }")
                      .arg(c.surfaceContainerHighest.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    text_ = AppText::label(command, AppText::mono(12).withColor(c.onSurface), this);
    // Plain text keeps a command containing angle brackets or ampersands from being read as rich
    // text.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(text_, 1);
    auto* copyButton = new QToolButton(this);
    copyButton->setIcon(AppIcons::icon(AppIcons::Ref("content_copy"), c.onSurfaceVariant));
    copyButton->setIconSize(QSize(18, 18));
    copyButton->setToolTip(QStringLiteral("Copy"));
    copyButton->setAccessibleName(QStringLiteral("Copy"));
    connect(copyButton, &QToolButton::clicked, this, &CopyableCommand::copy);
    layout->addWidget(copyButton, 0, Qt::AlignTop);
}

void CopyableCommand::setCommand(const QString& command)
{
    text_->setText(command);
}

QString CopyableCommand::command() const
{
    return text_->text();
}

void CopyableCommand::copy()
{
    QGuiApplication::clipboard()->setText(command());
    // In a dialog the note shows on the window behind it, where it covers none of the dialog's text.
    QWidget* owner = window()->parentWidget();
    SnackBar::show(owner ? owner : this, QStringLiteral("Copied install command"));
}
