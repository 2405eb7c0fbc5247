#include "widgets/focus_keeper.h"

#include "widgets/busy_button.h"
#include "widgets/press_guard.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTabBar>
#include <QWidget>
#include <algorithm>
#include <tuple>
#include <utility>

namespace {

constexpr char keptOutProperty[] = "focusKeptOut";
constexpr char ownEffectProperty[] = "focusOwnEffect";

bool discards(const QAbstractButton* button)
{
    if (auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget())) {
        const QDialogButtonBox::ButtonRole role = box->buttonRole(const_cast<QAbstractButton*>(button));
        if (role == QDialogButtonBox::RejectRole || role == QDialogButtonBox::DestructiveRole)
            return true;
    }
    return qobject_cast<const QDialog*>(button->window())
        && QString(button->text()).remove(QLatin1Char('&')) == QLatin1String("Cancel");
}

// A choice that changes what a page shows: a chip (filters, servers), a segment or a tab. The shared pieces
// that make them give them their role.
bool isChoice(const QWidget* w)
{
    if (qobject_cast<const QTabBar*>(w))
        return true;
    const QVariant role = w->property("role");
    if (!role.isValid())
        return false;
    const QString name = role.toString();
    return name == QLatin1String("chip") || name == QLatin1String("segment");
}

// A control that had the focus can hold it again.
bool canTakeFocus(const QWidget* w)
{
    return w->isEnabled() && w->isVisible() && w->window()->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

// A control the keyboard can work, in `window`, that may take the focus from a control that lost it.
bool canTakeOver(const QWidget* w, const QWidget* window)
{
    return w->window() == window && canTakeFocus(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
        && !qobject_cast<const QScrollArea*>(w) && !FocusKeeper::isKeptOut(w) && !FocusKeeper::hasOwnEffect(w);
}

// The controls under `area` (or anywhere in `window` without one) that may take over, in focus-chain order
// from `start` on.
QList<QWidget*> takersAfter(const QWidget* start, const QWidget* window, const QWidget* area)
{
    QList<QWidget*> out;
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (canTakeOver(w, window) && (!area || area->isAncestorOf(w)))
            out.append(w);
    }
    return out;
}

// Of `candidates`, the one nearest on the screen to `from` (a rectangle in `window`'s coordinates); of two as
// near, the first.
QWidget* nearestTo(const QList<QWidget*>& candidates, const QRect& from, const QWidget* window)
{
    // How far apart two boxes lie on the screen (zero when they touch).
    const auto distance = [&from, window](const QWidget* w) {
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        const qint64 dx = std::max({0, r.left() - from.right(), from.left() - r.right()});
        const qint64 dy = std::max({0, r.top() - from.bottom(), from.top() - r.bottom()});
        return dx * dx + dy * dy;
    };
    QWidget* nearest = nullptr;
    qint64 best = 0;
    for (QWidget* w : candidates) {
        const qint64 d = distance(w);
        if (!nearest || d < best) {
            nearest = w;
            best = d;
        }
    }
    return nearest;
}

// The topmost widget between `w` and its window that was hidden itself (rather than with its parent).
const QWidget* hiddenRoot(const QWidget* w)
{
    const QWidget* root = nullptr;
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->isHidden())
            root = w;
    }
    return root;
}

// A page or tab a stack switched away from, or a widget inside one: the stack moves the focus itself.
bool leftByStack(const QWidget* lost)
{
    const QWidget* root = hiddenRoot(lost);
    const QWidget* holder = root ? root->parentWidget() : nullptr;
    return holder && qobject_cast<QStackedLayout*>(holder->layout());
}

} // namespace

FocusKeeper::FocusKeeper(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("focusKeeper"));
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusChanged);
}

void FocusKeeper::install()
{
    static QPointer<FocusKeeper> keeper;
    if (!keeper && qApp)
        keeper = new FocusKeeper(qApp);
}

void FocusKeeper::keepOut(QWidget* widget)
{
    widget->setProperty(keptOutProperty, true);
}

bool FocusKeeper::isKeptOut(const QWidget* widget)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && discards(button))
        return true;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(keptOutProperty).toBool())
            return true;
    }
    return false;
}

void FocusKeeper::markOwnEffect(QWidget* widget)
{
    widget->setProperty(ownEffectProperty, true);
}

bool FocusKeeper::hasOwnEffect(const QWidget* widget)
{
    if (isChoice(widget))
        return true;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(ownEffectProperty).toBool())
            return true;
    }
    return false;
}

QWidget* FocusKeeper::neighbourOf(const QWidget* control)
{
    const QWidget* window = control->window();
    const QList<QWidget*> candidates = takersAfter(control, window, nullptr);
    if (candidates.isEmpty())
        return nullptr;
    const QRect from(control->mapTo(window, QPoint(0, 0)), control->size());
    // In the closest ancestor that holds one, the nearest on the screen; of two as near, the next in the chain.
    for (const QWidget* area = control->parentWidget(); area;
         area = area->isWindow() ? nullptr : area->parentWidget()) {
        if (!area->isVisible())
            continue;
        QList<QWidget*> inArea;
        for (QWidget* w : candidates) {
            if (area->isAncestorOf(w))
                inArea.append(w);
        }
        if (QWidget* nearest = nearestTo(inArea, from, window))
            return nearest;
    }
    return nullptr;
}

void FocusKeeper::focusChanged(QWidget* old, QWidget* now)
{
    if (moving_)
        return;
    // A control that turned disabled or hidden, in a window that stays, whose focus Qt moved within that
    // window.
    const bool lost = old && (!old->isEnabled() || !old->isVisible()) && old->window()->isVisible()
        && (!now || now->window() == old->window()) && (old->isVisible() || !leftByStack(old));
    if (lost && tracking_ && old == fallback_) {
        // The stand-in lost it in turn: it passes the focus on, and the control it stood in for still waits.
        fallback_ = moveAway(old, now);
        if (!fallback_ && area_)
            watchShows(true);
        return;
    }
    if (lost) {
        forget();
        QWidget* fallback = moveAway(old, now);
        track(old, fallback);
        return;
    }
    // The focus leaves its window (to another window, or the window is no longer active): where it was is
    // remembered.
    away_.removeIf([](const Away& a) { return !a.window; });
    if (old && (now ? now->window() != old->window() : !old->isActiveWindow()) && old->isEnabled() && old->isVisible()
        && old->window()->isVisible()) {
        QList<Step> path;
        for (const QWidget* w = old; !w->isWindow(); w = w->parentWidget())
            path.append(stepOf(w, true));
        away_.removeIf([window = old->window()](const Away& a) { return a.window == window; });
        away_.append(Away{old->window(), old, std::move(path)});
    }
    // Any other move is the user's or the page's: the control that lost the focus does not take it back.
    if (tracking_ && now != fallback_)
        forget();
    if (now && (!old || old->window() != now->window())) {
        for (qsizetype i = 0; i < away_.size(); ++i) {
            if (away_[i].window == now->window()) {
                comeBack(away_.takeAt(i), now);
                break;
            }
        }
    }
}

void FocusKeeper::comeBack(const Away& away, QWidget* now)
{
    QWidget* control = away.control;
    if (control == now)
        return;
    // Still there and usable: the focus was moved on purpose, unless it fell to a place kept out.
    if (control && canTakeFocus(control) && !isKeptOut(now))
        return;
    if (!control) {
        // Drawn again meanwhile: its copy, if one shows.
        for (QWidget* w : away.window->findChildren<QWidget*>()) {
            if (w->isVisible() && follows(w, away.path, away.window, true)) {
                control = w;
                break;
            }
        }
    }
    if (control && canTakeFocus(control)) {
        moving_ = true;
        control->setFocus(Qt::OtherFocusReason);
        moving_ = false;
    } else if (control && control->window() == now->window() && (control->isVisible() || !leftByStack(control))) {
        QWidget* fallback = moveAway(control, now);
        track(control, fallback);
    } else if (!control && isKeptOut(now)) {
        moving_ = true;
        now->clearFocus();
        moving_ = false;
    }
}

QWidget* FocusKeeper::moveAway(QWidget* lost, QWidget* now)
{
    QWidget* target = neighbourOf(lost);
    // Qt's move scrolls a scroll area to the control it chose once this returns; the areas that do not
    // hold the neighbour keep their place.
    QList<std::tuple<QPointer<QAbstractScrollArea>, int, int>> places;
    if (now && now != target) {
        for (QWidget* w = now->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (area && !(target && area->isAncestorOf(target)))
                places.append({area, area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()});
        }
    }
    moving_ = true;
    if (target && target != now) {
        PressGuard::focusHandedTo(target);
        target->setFocus(Qt::OtherFocusReason);
    } else if (!target && now)
        now->clearFocus();
    moving_ = false;
    // Qt's move came as a Tab, which selects a field's text: the next key would replace it.
    if (auto* edit = qobject_cast<QLineEdit*>(target); edit && target == now)
        edit->deselect();
    if (!places.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [places] {
                for (const auto& [area, x, y] : places) {
                    if (area) {
                        area->horizontalScrollBar()->setValue(x);
                        area->verticalScrollBar()->setValue(y);
                    }
                }
            },
            Qt::QueuedConnection);
    }
    return target;
}

FocusKeeper::Step FocusKeeper::stepOf(const QWidget* widget, bool shownOnly)
{
    Step step{widget->metaObject()->className(), widget->objectName(), widget->accessibleName(), 0};
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        step.text += QChar(0) + BusyMark::label(button);
    // Its place among the widgets of its kind beside it.
    if (const QWidget* parent = widget->parentWidget()) {
        for (const QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == widget)
                break;
            if (sibling->metaObject() == widget->metaObject() && !(shownOnly && sibling->isHidden()))
                ++step.index;
        }
    }
    return step;
}

bool FocusKeeper::Step::sameAs(const Step& other) const
{
    return type == other.type && name == other.name && text == other.text && (index < 0 || index == other.index);
}

void FocusKeeper::track(QWidget* lost, QWidget* fallback)
{
    tracking_ = true;
    fallback_ = fallback;
    path_.clear();
    QWidget* root = lost;
    for (QWidget* w = lost; w && !w->isWindow() && !w->isVisible(); w = w->parentWidget())
        root = w;
    for (QWidget* w = lost; w != root; w = w->parentWidget())
        path_.append(stepOf(w));
    // The part that went (or the control itself) is told from what stays beside it by kind, name and
    // text alone, as its old copies may still stand there hidden: one that is not alone of its kind is
    // not looked for again.
    Step top = stepOf(root);
    top.index = -1;
    anchor_ = root->isWindow() ? nullptr : root->parentWidget();
    int alike = 0;
    if (anchor_) {
        for (const QWidget* sibling : anchor_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            alike += sibling == root || top.sameAs(stepOf(sibling));
    }
    if (alike == 1)
        path_.append(top);
    else
        anchor_ = nullptr;
    // Where it stood in the part of the window that stays, for when the focus went nowhere.
    area_ = root->isWindow() ? nullptr : root->parentWidget();
    place_ = QRect(lost->mapTo(lost->window(), QPoint(0, 0)), lost->size());
    setLost(lost);
    // A copy may show before the hidden control is gone; what is drawn again in its place may take over.
    if ((anchor_ && !lost->isVisible()) || (area_ && !fallback))
        watchShows(true);
}

void FocusKeeper::setLost(QWidget* lost)
{
    if (lost_)
        lost_->removeEventFilter(this);
    disconnect(lostGone_);
    lost_ = lost;
    if (!lost)
        return;
    lost->installEventFilter(this);
    // Hidden to be rebuilt: its copy takes its place once it shows.
    lostGone_ = connect(lost, &QObject::destroyed, this, [this] {
        if (tracking_ && anchor_)
            watchShows(true);
    });
}

void FocusKeeper::watchShows(bool on)
{
    if (watchingShows_ == on)
        return;
    watchingShows_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool FocusKeeper::follows(const QWidget* widget, const QList<Step>& path, const QWidget* anchor, bool shownOnly)
{
    const QWidget* w = widget;
    for (const Step& step : path) {
        if (!w || w->isWindow() || !step.sameAs(stepOf(w, shownOnly)))
            return false;
        w = w->parentWidget();
    }
    return w && w == anchor;
}

bool FocusKeeper::isCopy(const QWidget* widget) const
{
    return anchor_ && follows(widget, path_, anchor_, false);
}

void FocusKeeper::giveBack()
{
    QWidget* control = lost_;
    if (!control || !canTakeFocus(control))
        return;
    forget();
    moving_ = true;
    control->setFocus(Qt::OtherFocusReason);
    moving_ = false;
}

void FocusKeeper::forget()
{
    tracking_ = false;
    setLost(nullptr);
    watchShows(false);
    fallback_ = nullptr;
    anchor_ = nullptr;
    path_.clear();
    area_ = nullptr;
}

void FocusKeeper::takeOverNearPlace()
{
    if (!tracking_ || fallback_ || !area_ || !area_->isVisible() || QApplication::focusWidget())
        return;
    // What was drawn again is laid out first: its controls are compared where they stand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!area_ || !area_->isVisible())
        return;
    QWidget* window = area_->window();
    QWidget* target = nearestTo(takersAfter(area_, window, area_), place_, window);
    if (!target)
        return;
    moving_ = true;
    PressGuard::focusHandedTo(target);
    target->setFocus(Qt::OtherFocusReason);
    moving_ = false;
    fallback_ = target;
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::EnabledChange)
        return false;
    if (watched == lost_) {
        giveBack();
        return false;
    }
    if (type != QEvent::Show || !watchingShows_ || !watched->isWidgetType())
        return false;
    auto* shown = static_cast<QWidget*>(watched);
    if (isCopy(shown)) {
        watchShows(false);
        setLost(shown);
        giveBack();
    } else if (!fallback_ && area_ && area_->isAncestorOf(shown) && !takeOverPending_) {
        // The focus went nowhere and the part it left is drawn again: once what is drawn has shown (and
        // its copy of the control has not taken the focus back), the control nearest to where the focus
        // was takes it.
        takeOverPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                takeOverPending_ = false;
                takeOverNearPlace();
            },
            Qt::QueuedConnection);
    }
    return false;
}
