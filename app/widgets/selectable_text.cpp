#include "widgets/selectable_text.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>

SelectableText::SelectableText(const QString& text, const TextStyle& style, QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFont(style.font);
    // Text on the surface that holds it, not a field.
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0px; color: %1; }")
                      .arg(style.color.name(QColor::HexArgb)));
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void SelectableText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    setPlainText(text);
    forgetMeasures();
    updateGeometry();
}

void SelectableText::forgetMeasures()
{
    measured_[0] = measured_[1] = Measure();
}

int SelectableText::heightForWidth(int width) const
{
    for (int i : {newest_, 1 - newest_})
        if (measured_[i].width == width) {
            newest_ = i;
            return measured_[i].height;
        }
    // Measured on a copy: the shown document keeps the width the widget has.
    QTextDocument measure;
    measure.setDefaultFont(document()->defaultFont());
    measure.setDocumentMargin(0);
    measure.setDefaultTextOption(document()->defaultTextOption());
    measure.setPlainText(text_);
    measure.setTextWidth(std::max(1, width - 2 * frameWidth()));
    newest_ = 1 - newest_;
    measured_[newest_] = {width, int(std::ceil(measure.documentLayout()->documentSize().height())) + 2 * frameWidth()};
    return measured_[newest_].height;
}

QSize SelectableText::sizeHint() const
{
    // The text's fractional width rounded up: rounded to the nearest pixel, a text can need a fraction
    // more than it is given, and wrap or elide where it had room.
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text_))) + 2 * frameWidth() + 1;
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void SelectableText::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // A style sheet polished in late may change the font the height was measured in.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetMeasures();
        updateGeometry();
    }
}

void SelectableText::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    if (heightForWidth(event->size().width()) != event->size().height())
        updateGeometry();
}

void SelectableText::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll here, and no zoom: the page scrolls.
    event->ignore();
}
