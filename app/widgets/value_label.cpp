/*
 * A read-only text that either wraps or, in ElideMiddle mode, is elided in the middle to its
 * viewport's width. SelectableText::text() keeps the whole value while the document holds what is
 * drawn, so elide() rewrites only the document, on each setValue and resize. Copying, the context
 * menu and the tooltip all read the whole value, never the drawn text.
 */
#include "widgets/value_label.h"

#include "theme/app_text.h"
#include "widgets/plain_text.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>

ValueLabel::ValueLabel(const QString& value, const TextStyle& style, QWidget* parent)
    : ValueLabel(value, style, Fit::Wrap, parent)
{
}

ValueLabel::ValueLabel(const QString& value, const TextStyle& style, Fit fit, QWidget* parent)
    : SelectableText(value, style, parent)
    , fit_(fit)
    , copy_(new QAction(QStringLiteral("Copy"), this))
{
    // Reads the whole value, not document(), so an elided label still copies every character.
    connect(
        copy_, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(SelectableText::text()); });
    // A page of values is not a row of tab stops: a click lets the keyboard select and copy.
    setFocusPolicy(Qt::ClickFocus);
    if (fit_ == Fit::ElideMiddle) {
        // Part of an elided text would copy as "…": the copy action gives the value.
        setTextInteractionFlags(Qt::NoTextInteraction);
        setLineWrapMode(QTextEdit::NoWrap);
        setWordWrapMode(QTextOption::NoWrap);
        // One line high, with height-for-width left on for layouts that ask.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The width here may not be final; resizeEvent elides again once the layout sizes it.
        elide();
    }
}

ValueLabel* ValueLabel::identifier(const QString& value, QWidget* parent, Fit fit, qreal size)
{
    return new ValueLabel(value, AppText::mono(size).withColor(AppText::bodyMedium().color), fit, parent);
}

void ValueLabel::setValue(const QString& value)
{
    // setText must come first: elide() reads the new value from SelectableText::text().
    setText(value);
    elide();
}

void ValueLabel::setColumnWidth(int width)
{
    // A fixed width alone still lets a layout shrink a wrapping label, so the horizontal policy is
    // made Fixed as well.
    setFixedWidth(width);
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
}

QString ValueLabel::shownText() const
{
    return document()->toPlainText();
}

bool ValueLabel::showsWholeOnOneLine() const
{
    const QString whole = SelectableText::text();
    // Any newline means more than one line, however short the value.
    return !whole.contains(QLatin1Char('\n')) && fontMetrics().horizontalAdvance(whole) <= viewport()->width();
}

QSize ValueLabel::minimumSizeHint() const
{
    const QSize least = SelectableText::minimumSizeHint();
    if (fit_ == Fit::Wrap)
        return least;
    // A few characters either side of the "…".
    return {fontMetrics().horizontalAdvance(QStringLiteral("ab…yz")) + 2 * frameWidth(), least.height()};
}

void ValueLabel::elide()
{
    if (fit_ != Fit::ElideMiddle)
        return;
    const QString whole = SelectableText::text();
    // One pixel spare: the document's layout rounds widths up.
    const QString shown = fontMetrics().elidedText(whole, Qt::ElideMiddle, std::max(0, viewport()->width() - 1));
    // The document is reset only when the elided text differs, so repeated resizes at one width
    // leave it alone.
    if (shown != document()->toPlainText())
        setPlainText(shown);
}

bool ValueLabel::event(QEvent* event)
{
    // A tooltip set on the widget takes over; either way the event is consumed here.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!showsWholeOnOneLine())
            QToolTip::showText(help->globalPos(), plainToolTip(SelectableText::text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return SelectableText::event(event);
}

void ValueLabel::resizeEvent(QResizeEvent* event)
{
    SelectableText::resizeEvent(event);
    elide();
}

void ValueLabel::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu deletes itself on close; "Copy selection" appears only while text is selected.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("valueMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (textCursor().hasSelection()) {
        QAction* selection = menu->addAction(QStringLiteral("Copy selection"));
        connect(selection, &QAction::triggered, this, &QTextEdit::copy);
    }
    menu->addAction(copy_);
    menu->popup(event->globalPos());
    event->accept();
}

void ValueLabel::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+C with a selection falls through to the normal copy of just the selection.
    if (event->matches(QKeySequence::Copy) && !textCursor().hasSelection()) {
        copy_->trigger();
        event->accept();
        return;
    }
    SelectableText::keyPressEvent(event);
}
