#include "widgets/field_checks.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/reveal.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QCoreApplication>
#include <QDialog>
#include <QVariant>
#include <algorithm>

namespace field_checks {
namespace {

// Where a message's field is found from the field.
constexpr const char* messageOf = "fieldMessage";

// Where `w` sits in its window: forms are read from the top, a row from the left.
QPoint placeOf(const QWidget* w)
{
    return w->mapTo(w->window(), QPoint(0, 0));
}

} // namespace
} // namespace field_checks

FieldMessage::FieldMessage(QWidget* field, QWidget* parent)
    : QLabel(parent)
    , field_(field)
{
    setObjectName(QStringLiteral("fieldMessage"));
    const TextStyle style = AppText::bodySmall().withColor(AppTheme::current().colors.error);
    setFont(style.font);
    setStyleSheet(QStringLiteral("color: %1").arg(style.color.name()));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    hide();
    field->setProperty(field_checks::messageOf, QVariant::fromValue(static_cast<QObject*>(this)));
}

FieldMessage* FieldMessage::of(const QWidget* field)
{
    return qobject_cast<FieldMessage*>(field->property(field_checks::messageOf).value<QObject*>());
}

void FieldMessage::setMessage(const std::optional<QString>& message)
{
    setText(message.value_or(QString()));
    setVisible(message.has_value());
}

std::optional<QString> FieldMessage::message() const
{
    if (isHidden())
        return std::nullopt;
    return text();
}

FieldChecks::~FieldChecks()
{
    releaseLayout();
}

void FieldChecks::holdLayout(QWidget* field)
{
    changed_.append(field);
    if (held_)
        return;
    QLayout* layout = field->window()->layout();
    if (layout && layout->isEnabled()) {
        layout->setEnabled(false);
        held_ = layout;
    }
}

void FieldChecks::releaseLayout() const
{
    // Each layout between a changed field and its window measures it again, not from what it kept.
    for (const QPointer<QWidget>& field : std::as_const(changed_))
        for (QWidget* w = field; w && !w->isWindow(); w = w->parentWidget()) {
            if (QLayout* own = w->layout()) {
                own->invalidate();
                // A layout nested in it keeps its own measure until told.
                for (QLayout* nested : own->findChildren<QLayout*>())
                    nested->invalidate();
            }
            w->updateGeometry();
        }
    changed_.clear();
    if (!held_)
        return;
    held_->setEnabled(true);
    held_->invalidate();
    held_->activate();
    held_ = nullptr;
}

bool FieldChecks::check(TextField* field, const std::optional<QString>& message)
{
    holdLayout(field);
    field->setError(message);
    return note(!message, field, field->edit());
}

bool FieldChecks::check(FieldMessage* message, const std::optional<QString>& text)
{
    holdLayout(message);
    message->setMessage(text);
    // The field and its message under it come into view together.
    return note(!text, message->parentWidget(), message->field());
}

bool FieldChecks::note(bool passed, QWidget* shown, QWidget* focus)
{
    if (!passed)
        failed_.append(Failed{shown, focus ? focus : shown});
    return passed;
}

bool FieldChecks::done() const
{
    QPointer<QWidget> window = changed_.isEmpty() || !changed_.constFirst() ? nullptr : changed_.constFirst()->window();
    releaseLayout();
    // Messages that went give back the room kept for them, and ones that came take it: the form's
    // buttons and fields stay where they were.
    if (auto* dialog = qobject_cast<QDialog*>(window.data()); dialog && dialog->isVisible())
        growDialogToContent(dialog);
    if (failed_.isEmpty())
        return true;
    // Laid out at once, so that a scroll area holding them takes their height before it brings the
    // field into view. Messages just shown push what is below them: the order of the fields stays.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto first = std::min_element(failed_.cbegin(), failed_.cend(), [](const Failed& a, const Failed& b) {
        const QPoint pa = field_checks::placeOf(a.shown);
        const QPoint pb = field_checks::placeOf(b.shown);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    goTo(first->shown, first->focus);
    return false;
}

void FieldChecks::goTo(QWidget* shown, QWidget* focus)
{
    focus->setFocus(Qt::OtherFocusReason);
    revealInScrollArea(shown);
}
