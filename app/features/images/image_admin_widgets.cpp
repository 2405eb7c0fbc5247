/*
 * Provides shared pieces for the image admin pages. WideFloatingButton stays pinned to the
 * bottom-right corner of its page: it watches the page through an event filter and moves itself on
 * every resize or layout request. adminListRow builds a ListRow with a leading icon and a remove
 * button that calls the given function. AddFormDialog is a FormDialog whose "Add" runs an optional
 * request.
 */
#include "features/images/image_admin_widgets.h"

#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/dialog_foot.h"
#include "widgets/list_row.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"
#include "widgets/text_field.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

WideFloatingButton::WideFloatingButton(const AppIcons::Ref& icon, const QString& label, QWidget* page)
    : QPushButton(label, page)
{
    AppTheme::setRole(this, "filled");
    setIcon(AppIcons::icon(icon, AppTheme::current().colors.onPrimary));
    setIconSize(QSize(24, 24));
    setMinimumHeight(56);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border-radius: 16px; padding: 0 20px 0 16px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
    // The size is fixed before place, which reads width() and height().
    resize(sizeHint().width(), 56);
    page->installEventFilter(this);
    place();
}

void WideFloatingButton::place()
{
    if (auto* page = parentWidget()) {
        // For example, a 800×600 page and a 180×56 button give the position (604, 528). raise runs
        // on every placement, so the button stays above siblings added after it.
        move(page->width() - width() - 16, page->height() - height() - 16);
        raise();
    }
}

bool WideFloatingButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    // Returns false, so the page still handles its own resize and layout events.
    return false;
}

QWidget* adminListRow(const AppIcons::Ref& icon, const QString& title, const QString& subtitle,
    const QString& removeTip, std::function<void()> onRemove, QWidget* parent)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* row = new ListRow(title, parent);
    auto* glyph = new QLabel(row);
    // The pixmap uses the parent's pixel ratio, so `parent` must not be null.
    glyph->setPixmap(AppIcons::pixmap(icon, c.onSurfaceVariant, 24, parent->devicePixelRatioF()));
    row->setLeading(glyph);
    if (!subtitle.isEmpty())
        row->addLine(subtitle);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("removeButton"));
    remove->setIcon(AppIcons::icon(AppIcons::Ref("delete"), c.onSurfaceVariant));
    remove->setIconSize(QSize(24, 24));
    remove->setToolTip(plainToolTip(removeTip));
    remove->setAccessibleName(removeTip);
    remove->setAutoRaise(true);
    // onRemove is called without a check, so the caller must pass a non-empty function.
    QObject::connect(remove, &QToolButton::clicked, row, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addTrailing(remove);
    return row;
}

AddFormDialog::AddFormDialog(const QString& title, QWidget* parent)
    : FormDialog(title, QStringLiteral("Add"), QString(), dialogColumnWidth(parent, 360, 2 * 24), parent)
{
    actionButton()->setObjectName(QStringLiteral("addButton"));
}

TextField* AddFormDialog::addField(const QString& label, const QString& hint)
{
    auto* field = new TextField(label);
    field->edit()->setPlaceholderText(hint);
    FormDialog::addField(field);
    return field;
}

void AddFormDialog::addNote(const QString& text)
{
    auto* note = AppText::label(text, AppText::bodySmall().withColor(AppTheme::current().colors.onSurfaceVariant));
    note->setWordWrap(true);
    FormDialog::addField(note);
}

QCoro::Task<FormDialog::Reply> AddFormDialog::request()
{
    // Without a request, a default Reply is returned at once.
    if (!request_)
        co_return Reply{};
    // Made before the await: the dialog may be gone when the answer comes.
    auto task = request_();
    co_return co_await std::move(task);
}
