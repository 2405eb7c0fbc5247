#include "widgets/text_field.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace text_field {
namespace {

// The red border of a field whose check failed, drawn inside the focus ring while the field has the
// focus: the style sheet gives a widget one border, and the focused field shows both.
class ErrorBorder : public QWidget {
public:
    explicit ErrorBorder(QLineEdit* edit)
        : QWidget(edit)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        edit->installEventFilter(this);
        hide();
    }

    void follow()
    {
        auto* edit = static_cast<QLineEdit*>(parentWidget());
        setGeometry(edit->rect());
        setVisible(edit->property("invalid").toBool() && edit->hasFocus());
        raise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut || event->type() == QEvent::Resize)
            follow();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppTheme::current().colors.error, 2));
        p.setBrush(Qt::NoBrush);
        // Inside the 2 px focus ring, following its rounded corners.
        p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 5, 5);
    }
};

} // namespace
} // namespace text_field

TextField::TextField(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = AppText::label(label, AppText::bodySmall(), this);
    // A long label (or a wide font) wraps rather than widening the form.
    label_->setWordWrap(true);
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(label);
    label_->setBuddy(edit_);
    error_ = AppText::label(QString(), AppText::bodySmall().withColor(c.error), this);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addWidget(error_);
    setFocusProxy(edit_);
}

QString TextField::text() const
{
    return edit_->text();
}

QString TextField::label() const
{
    return label_->text();
}

void TextField::setError(const std::optional<QString>& error)
{
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
    edit_->setProperty("invalid", error.has_value());
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
    if (!errorBorder_ && error)
        errorBorder_ = new text_field::ErrorBorder(edit_);
    if (errorBorder_)
        static_cast<text_field::ErrorBorder*>(errorBorder_)->follow();
}

std::optional<QString> TextField::error() const
{
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

namespace text_field {
namespace {

constexpr const char* startShown = "textStartShown";

// Only a value the code set (typing marks the field modified, setting a value clears the mark).
void toStart(QLineEdit* edit)
{
    if (edit->hasFocus() || edit->isModified() || edit->cursorPosition() == 0)
        return;
    edit->setCursorPosition(0);
    edit->setProperty(startShown, true);
}

// Puts the cursor back at the end when focus arrives by any means but a click (which places it).
class StartKeeper : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (edit->property(startShown).toBool() && edit->cursorPosition() == 0 && !edit->hasSelectedText()
                && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
                edit->end(false);
            edit->setProperty(startShown, false);
        }
        return false;
    }
};

} // namespace
} // namespace text_field

void showTextStart(QLineEdit* edit)
{
    using namespace text_field;
    // A spin box's own edit keeps the box's cursor handling.
    if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        return;
    toStart(edit);
    if (edit->property("textStartKept").toBool())
        return;
    edit->setProperty("textStartKept", true);
    static StartKeeper* const keeper = new StartKeeper(qApp);
    edit->installEventFilter(keeper);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { toStart(edit); });
}
