#include "widgets/show_dialog.h"

#include "theme/app_theme.h"
#include "widgets/column_scroll_area.h"
#include "widgets/dialog_placement.h"
#include "widgets/message_room.h"
#include "widgets/toggle_switch.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace show_dialog {
namespace {

// The window a dialog opened on `parent` may fill: the application's window, also when the dialog opens
// over another dialog (which is smaller than the room the new one may take).
const QWidget* roomFor(const QWidget* parent)
{
    const QWidget* window = parent->window();
    while (qobject_cast<const QDialog*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

// Scroll areas of `dialog` that never scroll sideways and are not inside another one: their content
// takes the dialog's width, so the dialog can give them the height that content needs. A page of a stack
// counts while another page shows: the stack is as tall as its tallest page.
QList<QScrollArea*> upright(QDialog* dialog)
{
    QList<QScrollArea*> areas;
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        const bool page = qobject_cast<QStackedWidget*>(area->parentWidget());
        if (!area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
            || (area->isHidden() && !page))
            continue;
        bool nested = false;
        for (QWidget* w = area->parentWidget(); w && w != dialog; w = w->parentWidget())
            nested = nested || qobject_cast<QScrollArea*>(w);
        if (!nested)
            areas << area;
    }
    return areas;
}

// The height `content` takes at `width`. A stack takes its tallest page's, shown or not: a hidden page
// counts in the stack's own answer at its size hint only, and a size hint guesses wrapped text taller
// than it wraps at that width.
int heightAt(QWidget* content, int width)
{
    int height = 0;
    if (auto* stack = qobject_cast<QStackedWidget*>(content)) {
        for (int i = 0; i < stack->count(); ++i)
            height = std::max(height, heightAt(stack->widget(i), width));
    } else {
        height = heightAtWidth(content, width);
    }
    return std::max(height, content->minimumSizeHint().height());
}

// The height that shows `dialog`'s content at `width` without scrolling: what its layout asks at that
// width (a wrapped label's preferred size guesses a narrower, taller shape than the one it gets), with
// each upright scroll area counted at its content's height rather than its own size hint, which stops
// at a few hundred pixels or, for wrapped text, guesses more than there is. The dialog is laid out at
// `width` already: a scroll area's content wraps at the width the area has, less a scroll bar.
int neededHeight(QDialog* dialog, QLayout* layout, int width)
{
    int need = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    for (QScrollArea* area : upright(dialog)) {
        QWidget* content = area->widget();
        int contentWidth = area->width() - 2 * area->frameWidth();
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            contentWidth -= area->verticalScrollBar()->sizeHint().width();
        contentWidth = std::min(contentWidth, content->maximumWidth());
        contentWidth = std::max({contentWidth, content->minimumWidth(), content->minimumSizeHint().width()});
        const int contentHeight = heightAt(content, contentWidth);
        // What the layout gives the area already: its size hint, or a least height it was given. The area
        // gets what its content takes instead, down to its least height.
        const int given = std::max(area->sizeHint().height(), area->minimumHeight());
        const int least = area->minimumHeight() > 0 ? area->minimumHeight() : area->minimumSizeHint().height();
        need += std::max(contentHeight + 2 * area->frameWidth(), least) - given;
    }
    return std::max(need, layout->totalMinimumSize().height());
}

} // namespace
} // namespace show_dialog

void fitDialogToContent(QDialog* dialog)
{
    // A scroll area that never scrolls sideways hides its content's width from the dialog's size hint,
    // and the dialog would open too narrow and cut its content.
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        int need = std::max(content->minimumWidth(), content->minimumSizeHint().width()) + 2 * area->frameWidth();
        if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            need += area->verticalScrollBar()->sizeHint().width();
        if (area->minimumWidth() < need)
            area->setMinimumWidth(need);
        // Above a width the area was fixed at (a form's column): the content cannot be narrower.
        if (area->maximumWidth() < need)
            area->setMaximumWidth(need);
    }
    // A size the dialog chose itself (a bottom sheet's) stands.
    if (dialog->testAttribute(Qt::WA_Resized))
        return;
    // Sized as it will be drawn: the style's fonts and margins apply from the first polish.
    dialog->ensurePolished();
    QLayout* layout = dialog->layout();
    if (layout)
        layout->activate();
    // A width the dialog fixed for itself holds.
    const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    QSize size = dialog->sizeHint().expandedTo(least).boundedTo(dialog->maximumSize());
    const QWidget* room = dialog->parentWidget() ? show_dialog::roomFor(dialog->parentWidget()) : nullptr;
    // Within the window where it fits; a taller dialog scrolls or wraps inside its own layout.
    if (room)
        size.setWidth(std::max(std::min(size.width(), room->width() - 32), least.width()));
    if (layout) {
        // Laid out at that width first, so that what wraps in a scroll area wraps at the width it gets.
        dialog->resize(size);
        layout->setGeometry(dialog->rect());
        size.setHeight(std::max(show_dialog::neededHeight(dialog, layout, size.width()), least.height()));
    }
    if (room)
        size.setHeight(std::max(std::min(size.height(), room->height() - 32), least.height()));
    dialog->resize(size);
}

void growDialogToContent(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    // A bottom sheet keeps the height it opened with, and so its top edge: its content scrolls.
    if (!layout || dialog->property("role").toString() == QLatin1String("sheet"))
        return;
    // Room kept for messages is given before the dialog grows, counted afresh from what shows now.
    QList<MessageRoom*> rooms;
    for (MessageRoom* r : dialog->findChildren<MessageRoom*>())
        if (r->isVisibleTo(dialog)) {
            r->takeBack();
            rooms << r;
        }
    layout->activate();
    int need = show_dialog::neededHeight(dialog, layout, dialog->width());
    for (MessageRoom* r : std::as_const(rooms)) {
        const int given = std::clamp(need - dialog->height(), 0, r->toGive());
        r->give(given);
        need -= given;
    }
    layout->activate();
    if (need <= dialog->height())
        return;
    QWidget* parent = dialog->parentWidget();
    if (!parent) {
        dialog->resize(dialog->width(), need);
        return;
    }
    // Grown downwards, its top edge kept where the user saw it, to 16 px above the window's bottom edge:
    // what is under the pointer stays there. Content beyond that scrolls. A dialog with nothing to scroll
    // rises as little as shows it whole rather than cut what it just showed.
    const QWidget* room = show_dialog::roomFor(parent);
    const QRect area(room->mapToGlobal(QPoint(16, 16)), room->size() - QSize(32, 32));
    QRect frame = dialog->geometry();
    frame.setHeight(std::min(need, std::max(dialog->height(), area.height())));
    if (frame.bottom() > area.bottom()) {
        if (!show_dialog::upright(dialog).isEmpty())
            frame.setBottom(std::max(area.bottom(), dialog->geometry().bottom()));
        else
            frame.moveBottom(std::max(area.bottom(), dialog->geometry().bottom()));
    }
    dialog->setGeometry(frame);
}

void refitDialogToContent(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    if (!layout || !dialog->isVisible())
        return;
    layout->activate();
    const int need = show_dialog::neededHeight(dialog, layout, dialog->width());
    if (need > dialog->height())
        growDialogToContent(dialog);
    else if (need < dialog->height())
        dialog->resize(dialog->width(), need);
}

namespace show_dialog {
namespace {

// Set on a line edit whose Return runs its own action.
constexpr const char* ownsReturn = "returnRunsField";
// The number of holds that keep a dialog open (DialogHold).
constexpr const char* openHolds = "openHolds";

bool takesText(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(w))
        return !rich->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    return false;
}

// A choice the user makes or takes back, which Space makes and Return does not: a check box, a switch, a
// radio button, a chip or a segment.
bool isChoice(const QWidget* w)
{
    if (qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const ToggleSwitch*>(w))
        return true;
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || !button->isCheckable())
        return false;
    const QString role = button->property("role").toString();
    return role == QLatin1String("chip") || role == QLatin1String("segment") || button->autoExclusive()
        || (button->group() && button->group()->exclusive());
}

// One of a set of choices of which one is chosen (a segment, a radio button, a chip among exclusive ones),
// rather than a tick of its own (a check box, a switch, a chip that turns on and off).
bool isOneOfSeveral(const QWidget* w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    return button && isChoice(w) && !qobject_cast<const QCheckBox*>(w) && !qobject_cast<const ToggleSwitch*>(w)
        && (button->autoExclusive() || (button->group() && button->group()->exclusive())
            || button->property("role").toString() == QLatin1String("segment"));
}

// A field a dialog may open on: what the user types or chooses first, a text, a drop-down or one of several
// choices. Never a tick of its own (a check box, a switch, a chip that turns on and off): a stray Space would
// change it unseen, and a stray Return would once have.
bool isField(QWidget* w)
{
    return takesText(w) || qobject_cast<QComboBox*>(w) || isOneOfSeveral(w);
}

// A control the keyboard can work in the dialog; a scroll area is a frame around controls, not one.
bool canTakeFocus(const QDialog* dialog, const QWidget* w)
{
    return w && w != dialog && dialog->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(dialog)
        && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QScrollArea*>(w);
}

bool isReturn(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return && !key->modifiers())
        || (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
}

QPushButton* defaultButton(QDialog* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->isDefault() && b->window() == dialog)
            return b;
    return nullptr;
}

// A dialog that names no default action of its own runs its one filled button on Return (a destructive
// action, "danger", never becomes a default).
void chooseDefaultAction(QDialog* dialog)
{
    if (defaultButton(dialog))
        return;
    QPushButton* filled = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->window() != dialog || !b->isVisibleTo(dialog)
            || b->property("role").toString() != QLatin1String("filled"))
            continue;
        if (filled)
            return;
        filled = b;
    }
    if (filled)
        filled->setDefault(true);
}

// The keys every dialog takes alike, and its hold on the keyboard while it is open.
// - Return or Enter on a focused button presses it, as Space does (a toggle toggles), whatever the
//   button's default flags; Qt would otherwise run the dialog's default button instead.
// - A check box, switch, chip, segment or radio button is a choice, not an action: Space makes it, Return runs
//   the dialog's default action as it does in a field.
// - Return on a focused list is the list's own: it activates its current item, and the dialog's default
//   action does not run as well. So is Return in a field that runs its own action (keepReturnInField).
// - Elsewhere Return reaches QDialog, which clicks the default button.
// - A scroll area around controls is no Tab stop of its own (it would take the focus and show none): its
//   controls are.
// - While the dialog is open, the window it blocks taking the activation or the focus back (the window
//   manager finishing the click that opened the dialog, a popup closing after the dialog opened) hands
//   the activation back to the dialog: keys sent to the blocked window would go nowhere.
// - It opens with the keyboard focus inside, and when its content arrives later (a stack turning from its
//   spinner to the form) the focus moves on to the form's first field, unless the user has moved it.
// - While a hold keeps it open (DialogHold), Esc and the window's close button do nothing.
class KeyRule : public QObject {
public:
    explicit KeyRule(QDialog* dialog)
        : QObject(dialog)
        , dialog_(dialog)
    {
        dialog->installEventFilter(this);
        for (QStackedWidget* stack : dialog->findChildren<QStackedWidget*>())
            connect(stack, &QStackedWidget::currentChanged, this, [this] {
                tidyTabChain();
                focusInside();
            });
        if (QWidget* parent = dialog->parentWidget()) {
            window_ = parent->window();
            window_->installEventFilter(this);
        }
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // A choice takes Return before its dialog would see it (a button that is its own default).
            if (now && now->window() == dialog_ && isChoice(now))
                now->installEventFilter(this);
            if (window_ && (!now || now->window() == window_))
                handBack();
        });
        tidyTabChain();
    }

    // Scroll areas that frame controls leave the Tab chain. Run again when content arrives later.
    void tidyTabChain()
    {
        for (QScrollArea* area : dialog_->findChildren<QScrollArea*>()) {
            if (!area->widget() || area->focusPolicy() == Qt::NoFocus)
                continue;
            const QList<QWidget*> inside = area->widget()->findChildren<QWidget*>();
            if (std::any_of(inside.cbegin(), inside.cend(), [](QWidget* w) { return w->focusPolicy() & Qt::TabFocus; }))
                area->setFocusPolicy(Qt::NoFocus);
        }
    }

    // Puts the keyboard focus where the dialog put it (unless that is a tick), else on its first field, else
    // its default button, else the first control Tab reaches that is no tick. A place this chose itself is
    // chosen again when the content changes; one the dialog or the user chose stands.
    void focusInside()
    {
        QWidget* now = dialog_->focusWidget();
        const bool chosenHere = now == placed_ || (placed_ && !canTakeFocus(dialog_, placed_));
        // Only a dialog that has not opened yet can have put its focus on a tick: the user has not.
        const bool tickBeforeOpening = !dialog_->isVisible() && isChoice(now) && !isField(now);
        if (canTakeFocus(dialog_, now) && !chosenHere && !tickBeforeOpening)
            return;
        QWidget* first = nullptr;
        QWidget* firstTick = nullptr;
        QWidget* chosen = nullptr;
        for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_ && !chosen; w = w->nextInFocusChain()) {
            if (!canTakeFocus(dialog_, w))
                continue;
            if (isField(w))
                chosen = w;
            else if (isChoice(w) && !firstTick)
                firstTick = w;
            else if (!isChoice(w) && !first)
                first = w;
        }
        if (!chosen) {
            QPushButton* byDefault = defaultButton(dialog_);
            chosen = canTakeFocus(dialog_, byDefault) ? byDefault : first ? first : firstTick;
        }
        placed_ = chosen;
        if (chosen && chosen != now)
            chosen->setFocus(Qt::TabFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::WindowActivate)
                handBack();
            return false;
        }
        // Esc and the window's close button reach QDialog::reject() through these two events.
        if (watched == dialog_ && isHeldOpen(dialog_)) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel))
                return true;
        }
        if (event->type() != QEvent::KeyPress || !isReturn(static_cast<QKeyEvent*>(event)))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = dialog_->focusWidget();
        if (!focus || focus->window() != dialog_)
            return false;
        if (isChoice(focus)) {
            if (!key->isAutoRepeat())
                runDefault();
            return true;
        }
        if (watched != dialog_)
            return false;
        if (focus->property(ownsReturn).toBool())
            return true;
        if (QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(focus)) {
            if (!key->isAutoRepeat()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QCoreApplication::sendEvent(button, &press);
                // Pressing may have opened a menu and run its choice: the button can be gone.
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                if (button)
                    QCoreApplication::sendEvent(button, &release);
            }
            return true;
        }
        return qobject_cast<QAbstractItemView*>(focus) != nullptr;
    }

private:
    void runDefault()
    {
        QPushButton* byDefault = defaultButton(dialog_);
        if (byDefault && byDefault->isVisible() && byDefault->isEnabled())
            byDefault->click();
    }

    void handBack()
    {
        if (!dialog_->isVisible() || !dialog_->isModal())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Only from the window it blocks: another application or another window of ours keeps it.
                if (!dialog_->isVisible() || !window_ || QApplication::activeWindow() != window_)
                    return;
                // The platform may have activated the dialog while the widgets missed it (a popup was open).
                if (QGuiApplication::focusWindow() == dialog_->windowHandle())
                    QApplication::setActiveWindow(dialog_);
                else
                    dialog_->activateWindow();
            },
            Qt::QueuedConnection);
    }

    QDialog* dialog_;
    QPointer<QWidget> window_;
    QPointer<QWidget> placed_;
};

KeyRule* keyRuleOf(QDialog* dialog)
{
    // Once, also for a dialog shown again.
    if (auto* rule = dialog->findChild<QObject*>(QStringLiteral("keyRule"), Qt::FindDirectChildrenOnly))
        return static_cast<KeyRule*>(rule);
    auto* rule = new KeyRule(dialog);
    rule->setObjectName(QStringLiteral("keyRule"));
    return rule;
}

// The page behind a bottom sheet, dimmed while the sheet is open.
class Scrim : public QWidget {
public:
    explicit Scrim(QWidget* window)
        : QWidget(window)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        QColor scrim = AppTheme::current().colors.scrim;
        scrim.setAlphaF(0.32f);
        QPainter(this).fillRect(rect(), scrim);
    }
};

// Awaits a dialog's end and resumes the waiting coroutine from the event loop, never from inside the
// event that ended it: the key or click handler that called done() still runs on the dialog when
// finished() is emitted, and a caller that deletes the dialog there would pull it from under that handler.
class DialogEnd {
public:
    explicit DialogEnd(QDialog* dialog)
        : dialog_(dialog)
    {
    }

    bool await_ready() const noexcept { return dialog_.isNull(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        state_ = std::make_shared<State>();
        state_->handle = handle;
        // Deleting on close is done here, once the caller has read the dialog.
        const bool disposing = dialog_->testAttribute(Qt::WA_DeleteOnClose);
        dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
        auto end = [state = state_, dialog = dialog_, disposing](std::optional<int> result) {
            if (state->ended)
                return;
            state->ended = true;
            QObject::disconnect(state->finished);
            QObject::disconnect(state->destroyed);
            QMetaObject::invokeMethod(
                qApp,
                [state, dialog, disposing, result] {
                    // A dialog destroyed since it finished counts as dismissed: its answer cannot be read.
                    state->result = dialog && result ? *result : int(QDialog::Rejected);
                    // Runs the caller on to its next suspension.
                    state->handle.resume();
                    if (disposing && dialog)
                        dialog->deleteLater();
                },
                Qt::QueuedConnection);
        };
        // done() sets the result before it emits finished.
        state_->finished = QObject::connect(dialog_.data(), &QDialog::finished, [end](int result) { end(result); });
        state_->destroyed = QObject::connect(dialog_.data(), &QObject::destroyed, [end] { end(std::nullopt); });
        dialog_->open();
        // A window manager may leave the activation with the window the dialog opened from.
        if (!dialog_->isActiveWindow() && qApp->applicationState() == Qt::ApplicationActive)
            dialog_->activateWindow();
    }

    int await_resume() const noexcept { return state_ ? state_->result : int(QDialog::Rejected); }

private:
    struct State {
        std::coroutine_handle<> handle;
        bool ended = false;
        int result = QDialog::Rejected;
        QMetaObject::Connection finished;
        QMetaObject::Connection destroyed;
    };
    QPointer<QDialog> dialog_;
    std::shared_ptr<State> state_;
};

} // namespace
} // namespace show_dialog

void keepReturnInField(QLineEdit* edit)
{
    edit->setProperty(show_dialog::ownsReturn, true);
}

DialogHold::DialogHold(QDialog* dialog)
    : dialog_(dialog)
{
    if (dialog)
        dialog->setProperty(show_dialog::openHolds, dialog->property(show_dialog::openHolds).toInt() + 1);
}

DialogHold::DialogHold(DialogHold&& other) noexcept
    : dialog_(std::exchange(other.dialog_, nullptr))
{
}

DialogHold& DialogHold::operator=(DialogHold&& other) noexcept
{
    if (this != &other) {
        reset();
        dialog_ = std::exchange(other.dialog_, nullptr);
    }
    return *this;
}

void DialogHold::reset()
{
    if (QDialog* dialog = std::exchange(dialog_, nullptr))
        dialog->setProperty(show_dialog::openHolds, dialog->property(show_dialog::openHolds).toInt() - 1);
}

bool isHeldOpen(const QDialog* dialog)
{
    return dialog->property(show_dialog::openHolds).toInt() > 0;
}

int dialogColumnWidth(const QWidget* parent, int preferred, int sides)
{
    if (!parent)
        return preferred;
    // fitDialogToContent keeps 16 px of the window free on each side.
    const int room = show_dialog::roomFor(parent)->width() - 32 - sides;
    return std::clamp(room, std::min(preferred, 240), preferred);
}

QCoro::Task<int> showDialog(QDialog* dialog)
{
    fitDialogToContent(dialog);
    keepDialogPlaced(dialog);
    show_dialog::KeyRule* keys = show_dialog::keyRuleOf(dialog);
    show_dialog::chooseDefaultAction(dialog);
    keys->focusInside();
    show_dialog::DialogEnd end(dialog);
    co_return co_await end;
}

QCoro::Task<int> showBottomSheet(QDialog* dialog)
{
    AppTheme::setRole(dialog, "sheet");
    if (QWidget* parent = dialog->parentWidget()) {
        QWidget* window = parent->window();
        const int height = std::min(dialog->sizeHint().height(), window->height() * 9 / 10);
        const QPoint topLeft = window->mapToGlobal(QPoint(0, window->height() - height));
        dialog->setGeometry(QRect(topLeft, QSize(window->width(), height)));
    }
    QPointer<QWidget> scrim;
    if (QWidget* parent = dialog->parentWidget())
        scrim = new show_dialog::Scrim(parent->window());
    auto shown = showDialog(dialog);
    const int result = co_await shown;
    delete scrim.data();
    co_return result;
}
