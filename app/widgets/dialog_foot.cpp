#include "widgets/dialog_foot.h"

#include "theme/app_theme.h"
#include "widgets/focus_keeper.h"

#include <QHBoxLayout>
#include <QPushButton>

DialogFoot dialogFoot(QWidget* dialog, const QString& dismissText, const QString& confirmText, FootAction action)
{
    return dialogFoot(dialog, dismissText, new QPushButton(confirmText, dialog), action);
}

DialogFoot dialogFoot(QWidget* dialog, const QString& dismissText, QPushButton* confirm, FootAction action)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* dismiss = new QPushButton(dismissText, dialog);
    AppTheme::setRole(dismiss, "text");
    AppTheme::setRole(confirm, action == FootAction::Destroys ? "danger" : "filled");
    for (QPushButton* b : {dismiss, confirm}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    // Tab reaches them in the order shown, also when the caller made `confirm` first.
    QWidget::setTabOrder(dismiss, confirm);
    // Dismissing discards what the dialog holds: the focus of a control that turns busy never falls there.
    FocusKeeper::keepOut(dismiss);
    (action == FootAction::Confirms ? confirm : dismiss)->setDefault(true);
    return {row, dismiss, confirm};
}

DialogFoot closeFoot(QWidget* dialog, const QString& closeText, const char* role)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(closeText, dialog);
    AppTheme::setRole(close, role);
    close->setAutoDefault(false);
    close->setDefault(true);
    row->addWidget(close);
    return {row, close, nullptr};
}
