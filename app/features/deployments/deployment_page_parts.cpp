#include "features/deployments/deployment_page_parts.h"

#include "theme/app_text.h"
#include "widgets/progress_spinner.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

QVBoxLayout* scrolledColumn(QWidget* owner)
{
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return column;
}

QLabel* addLoadingAndFailure(QStackedWidget* body)
{
    auto* loading = new QWidget(body);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    body->addWidget(loading);
    QLabel* failure = AppText::label(QString(), AppText::bodyMedium(), body);
    failure->setAlignment(Qt::AlignCenter);
    failure->setWordWrap(true);
    body->addWidget(failure);
    return failure;
}

void addRefreshShortcut(QWidget* page, std::function<void()> refresh)
{
    auto* shortcut = new QAction(page);
    shortcut->setShortcut(QKeySequence::Refresh);
    shortcut->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QAction::triggered, page, std::move(refresh));
    page->addAction(shortcut);
}

QVBoxLayout* titledDialogColumn(QDialog* dialog)
{
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->addWidget(AppText::label(dialog->windowTitle(), AppText::titleLarge(), dialog));
    return outer;
}
