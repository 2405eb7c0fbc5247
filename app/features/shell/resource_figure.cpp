/*
 * Builds a status-bar figure from a fixed-size icon label and an eliding text label in one row,
 * and records a width for each text form so the figure holds its width as values change. setTexts
 * stores the forms, grows each form's recorded width, repaints the icon only on a color change and
 * reshows the current form. widthOf reports what a form needs, and showForm shows a form at the
 * smaller of that need and a given width, moving the whole text into the tooltip when the shown
 * text falls short of it.
 */
#include "features/shell/resource_figure.h"

#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace resource_figure {
namespace {

constexpr int iconSize = 14;
constexpr int iconGap = 6;

} // namespace
} // namespace resource_figure

ResourceFigure::ResourceFigure(AppIcons::Ref icon, QString tooltip, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , tooltip_(std::move(tooltip))
{
    using namespace resource_figure;
    setToolTip(tooltip_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(iconGap);
    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(iconSize, iconSize);
    text_ = new EllipsisLabel(QString(), this);
    QFont font = text_->font();
    font.setPixelSize(11);
    text_->setFont(font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, AppTheme::current().colors.onSurface);
    text_->setPalette(palette);
    layout->addWidget(iconLabel_);
    layout->addWidget(text_);
}

void ResourceFigure::setTexts(const QStringList& forms, const QColor& iconColor)
{
    // An empty list becomes one empty form, so texts_ is never empty after this call and showForm
    // always has something to show.
    QStringList texts = forms.isEmpty() ? QStringList{QString()} : forms;
    // A change in the number of forms drops every recorded width, since index i would otherwise
    // keep another form's width.
    if (texts.size() != widest_.size())
        widest_ = QList<int>(texts.size(), 0);
    // Digits count at the widest digit's advance, so a figure never narrows as its number changes. A
    // pixel more than the advance: eliding cuts a text exactly as wide as its room.
    const QFontMetrics metrics(text_->font());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString shape = texts[i];
        for (QChar& ch : shape)
            if (ch.isDigit())
                ch = QLatin1Char('0');
        widest_[i]
            = std::max({widest_[i], metrics.horizontalAdvance(shape) + 1, metrics.horizontalAdvance(texts[i]) + 1});
    }
    texts_ = std::move(texts);
    // The icon is repainted only when its color changes, or on the first call while the label has
    // no pixmap yet.
    if (iconColor != iconColor_ || iconLabel_->pixmap().isNull()) {
        iconColor_ = iconColor;
        iconLabel_->setPixmap(AppIcons::pixmap(icon_, iconColor, resource_figure::iconSize, devicePixelRatioF()));
    }
    // The current form is reshown at its own recorded width; the bar's next fitFigures may narrow
    // it again.
    showForm(form_, widthOf(form_));
}

void ResourceFigure::resetWidth()
{
    std::fill(widest_.begin(), widest_.end(), 0);
}

int ResourceFigure::widthOf(int form) const
{
    using namespace resource_figure;
    if (widest_.isEmpty())
        return iconSize;
    // A form past the last counts as the last and a negative one as the first.
    return iconSize + iconGap + widest_[std::clamp(form, 0, int(widest_.size()) - 1)];
}

void ResourceFigure::showForm(int form, int width)
{
    using namespace resource_figure;
    if (texts_.isEmpty())
        return;
    form_ = std::clamp(form, 0, int(texts_.size()) - 1);
    text_->setText(texts_[form_]);
    // Example: width 50 against a recorded 80 leaves 50 - 14 - 6 = 30 pixels of text; the max
    // keeps this at 0 when width is below the icon plus gap.
    const int textWidth = std::max(0, std::min(width, widthOf(form_)) - iconSize - iconGap);
    text_->setFixedWidth(textWidth);
    setFixedWidth(iconSize + iconGap + textWidth);
    // A shorter or cut form leaves the whole text to the tooltip, on the text as on the icon.
    const bool whole
        = texts_[form_] == texts_.constFirst() && text_->fontMetrics().horizontalAdvance(texts_[form_]) <= textWidth;
    const QString tip = whole ? tooltip_ : plainToolTip(texts_.constFirst() + QLatin1Char('\n') + tooltip_);
    setToolTip(tip);
    text_->setToolTip(tip);
}

QString ResourceFigure::text() const
{
    return texts_.value(0);
}

QString ResourceFigure::shownText() const
{
    return text_->text();
}
