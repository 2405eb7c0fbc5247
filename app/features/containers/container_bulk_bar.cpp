#include "features/containers/container_bulk_bar.h"

#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>

ContainerBulkBar::ContainerBulkBar(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("bulkBar"));
    AppTheme::setRole(this, "surfaceLow");
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    buttons_ = new QWidget(stack_);
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* flowBox = new QWidget(buttons_);
    auto* flow = new FlowLayout(flowBox, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Entry {
        const char* label;
        const char* icon;
        const char* action;
    };
    for (const Entry& e : {Entry{"Start", "play_arrow", "start"}, Entry{"Stop", "stop", "stop"},
             Entry{"Restart", "restart_alt", "restart"}, Entry{"Pause", "pause_circle", "pause"},
             Entry{"Resume", "play_circle", "resume"}, Entry{"Remove", "delete", "remove"}}) {
        const bool remove = QLatin1String(e.action) == QLatin1String("remove");
        auto* b = new QPushButton(AppIcons::icon(AppIcons::Ref(e.icon), remove ? c.onError : c.onSurfaceVariant),
            QString::fromLatin1(e.label), flowBox);
        if (remove)
            AppTheme::setRole(b, "danger");
        const QString action = QString::fromLatin1(e.action);
        connect(b, &QPushButton::clicked, this, [this, action] { emit actionRequested(action); });
        flow->addWidget(b);
    }
    row->addWidget(flowBox, 0);
    row->addStretch(1);
    stack_->addWidget(buttons_);

    busy_ = new QWidget(stack_);
    auto* busyLayout = new QHBoxLayout(busy_);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->addWidget(new ProgressSpinner(20, busy_), 0, Qt::AlignCenter);
    stack_->addWidget(busy_);
}

void ContainerBulkBar::setBusy(bool busy)
{
    stack_->setCurrentWidget(busy ? busy_ : buttons_);
}

bool ContainerBulkBar::isBusy() const
{
    return stack_->currentWidget() == busy_;
}
