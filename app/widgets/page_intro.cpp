#include "widgets/page_intro.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageIntro::PageIntro(QString text, QList<QWidget*> stats, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(12);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    text_ = AppText::label(text, AppText::bodyMedium().withColor(AppTheme::current().colors.onSurfaceVariant), this);
    text_->setWordWrap(true);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    layout->addLayout(row);

    statsBox_ = new QWidget(this);
    statsLayout_ = new FlowLayout(statsBox_, 8, 8);
    layout->addWidget(statsBox_);
    setStats(std::move(stats));
}

void PageIntro::setStats(QList<QWidget*> stats)
{
    while (QLayoutItem* item = statsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QWidget* stat : stats)
        statsLayout_->addWidget(stat);
    statsBox_->setVisible(!stats.isEmpty());
}

void PageIntro::setText(const QString& text)
{
    text_->setText(text);
}

QString PageIntro::text() const
{
    return text_->text();
}
