#include "widgets/dialog_foot.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogFoot dialogFoot(QWidget* dialog, const QString& dismissText, const QString& confirmText)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* dismiss = new QPushButton(dismissText, dialog);
    AppTheme::setRole(dismiss, "text");
    dismiss->setAutoDefault(false);
    auto* confirm = new QPushButton(confirmText, dialog);
    AppTheme::setRole(confirm, "filled");
    confirm->setAutoDefault(false);
    row->addWidget(dismiss);
    row->addWidget(confirm);
    return {row, dismiss, confirm};
}
