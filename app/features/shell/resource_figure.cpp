#include "features/shell/resource_figure.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

ResourceFigure::ResourceFigure(QString label, AppIcons::Ref icon, const QString& tooltip, QWidget* parent)
    : QWidget(parent)
    , label_(std::move(label))
    , icon_(std::move(icon))
{
    setToolTip(tooltip);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(14, 14);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    QFont font = text_->font();
    font.setPixelSize(11);
    text_->setFont(font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().colors.onSurface);
    text_->setPalette(palette);
    layout->addWidget(iconLabel_);
    layout->addWidget(text_);
}

void ResourceFigure::setValue(const QString& value, const QColor& iconColor)
{
    text_->setText(label_ + QLatin1Char(' ') + value);
    // Digits count at the widest digit's advance, so a figure never narrows as its number changes.
    QString shape = text_->text();
    for (QChar& ch : shape)
        if (ch.isDigit())
            ch = QLatin1Char('0');
    const QFontMetrics metrics(text_->font());
    const int width = std::max(metrics.horizontalAdvance(shape), metrics.horizontalAdvance(text_->text()));
    if (width > text_->minimumWidth())
        text_->setMinimumWidth(width);
    if (iconColor != iconColor_ || iconLabel_->pixmap().isNull()) {
        iconColor_ = iconColor;
        iconLabel_->setPixmap(AppIcons::pixmap(icon_, iconColor, 14, devicePixelRatioF()));
    }
}

QString ResourceFigure::text() const
{
    return text_->text();
}

void ResourceFigure::resetWidth()
{
    text_->setMinimumWidth(0);
}
