/*
 * Helpers for screenshot-based look tests: waiting until a window stops animating, saving its
 * picture, opening a shell on a fake or real control plane, and a set of layout checks that walk a
 * widget tree and return human-readable faults. Each check returns an empty list when it finds
 * nothing, so a test can compare its result with an empty list and print the faults otherwise. The
 * checks read geometry after layout has run, so settleLook (or save) should come before them. Most
 * allow a 1 px rounding slack, and the room checks allow larger margins named where they are used.
 */
#include "look_support.h"

#include "features/shell/app_shell.h"
#include "test_support.h"
#include "widgets/ellipsis_label.h"
#include "widgets/floating_action_button.h"
#include "widgets/scroll_away_page.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <array>
#include <typeinfo>

namespace test {

namespace {

// Whether an animation that will end still runs under `root`, also inside graphics scenes (charts).
bool animating(QObject* root)
{
    // Only finite animations count: a loop count of -1 repeats forever and would keep the wait
    // from ever ending.
    for (QAbstractAnimation* a : root->findChildren<QAbstractAnimation*>())
        if (a->state() == QAbstractAnimation::Running && a->loopCount() >= 0)
            return true;
    for (QGraphicsView* view : root->findChildren<QGraphicsView*>()) {
        if (!view->scene())
            continue;
        // Graphics items are not QObject children of the view, so scenes are searched separately
        // and each graphics object recursively.
        for (QGraphicsItem* item : view->scene()->items())
            if (QGraphicsObject* object = item->toGraphicsObject(); object && animating(object))
                return true;
    }
    return false;
}

} // namespace

bool settleLook(QWidget* scene, int timeoutMs)
{
    QWidget* window = scene->window();
    // Two quiet passes in a row are required: flushing posted events can start a new animation,
    // which resets the count to zero.
    for (int quiet = 0; quiet < 2;) {
        // A timeout here returns false without the second pass.
        if (!QTest::qWaitFor([window] { return !animating(window); }, timeoutMs))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quiet = animating(window) ? 0 : quiet + 1;
    }
    return true;
}

bool saveLook(const QPixmap& shot, const QString& name)
{
    // A null pixmap fails; with VORNICK_LOOK_DIR unset the shot is checked but not written, which
    // counts as success.
    if (shot.isNull())
        return false;
    const QString dir = qEnvironmentVariable("VORNICK_LOOK_DIR");
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return shot.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

void LookTest::init()
{
    VORNICK_LOOK_ROWS_UNDER_FONT_SET();
}

void LookTest::save(QWidget* scene, const QString& name)
{
    // QVERIFY returns from save on failure, so no picture is grabbed from an unsettled window.
    QVERIFY(settleLook(scene));
    QVERIFY(saveLook(scene->grab(), name));
}

bool openLookControlPlane(std::unique_ptr<FakeControlPlane>& fake, std::unique_ptr<ApiClient>& client)
{
    const QString base = qEnvironmentVariable("VORNICK_LOOK_CONTROL_PLANE");
    // With an external control plane named, `fake` stays null and false tells the caller there is
    // nothing to script.
    if (!base.isEmpty()) {
        client = std::make_unique<ApiClient>(base);
        return false;
    }
    fake = std::make_unique<FakeControlPlane>();
    client = std::make_unique<ApiClient>(fake->baseUrl());
    return true;
}

void scriptLookAdmin(FakeControlPlane* fake)
{
    // The wildcard is registered first so the specific routes after it win; any other GET under
    // /api gets an empty list.
    fake->onJson("GET", "/api/*", FakeJson::array());
    fake->onJson("GET", "/api/auth/me",
        {{"id", "u1"}, {"email", "ops@example.com"}, {"role", "admin"}, {"createdAt", "2024-01-01T00:00:00Z"}});
    fake->onJson("GET", "/api/settings", {{"localLoginRequired", false}});
}

std::unique_ptr<AppShell> openLookShell(ApiClient* client, QSize size)
{
    std::unique_ptr<AppShell> shell(new AppShell(
        client, [] {}, false, [](bool) {}));
    shell->resize(size);
    shell->show();
    // A shell that did not show or get ready only logs a warning and is still returned.
    if (!QTest::qWaitForWindowExposed(shell.get()) || !QTest::qWaitFor([&] { return shell->isReady(); }))
        qWarning("the shell did not open");
    return shell;
}

QWidget* showLookModule(AppShell* shell, const ApiClient* client, const QString& label)
{
    // Modules are matched by short label; the first match is selected, settled and its screen
    // returned, and nullptr means no such label.
    for (int i = 0; i < shell->modules().size(); ++i) {
        if (shell->modules()[i].shortLabel != label)
            continue;
        shell->selectModule(i);
        if (!settle(client) || !settleLook(shell))
            qWarning("the module did not settle");
        return shell->moduleScreen(i);
    }
    return nullptr;
}

QStringList cutLabels(QWidget* root)
{
    QStringList cut;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Hidden labels, empty ones and those showing a pixmap are skipped, as are ellipsis
        // labels, which cut by design, and rich text, whose drawn width the plain metrics below do
        // not give.
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (qobject_cast<EllipsisLabel*>(label))
            continue;
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        // A negative indent is treated as 0 here.
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * std::max(label->indent(), 0);
        int widest = 0;
        // A wrapping label can break only between words, so only its widest single word must fit.
        if (label->wordWrap()) {
            static const QRegularExpression space(QStringLiteral("\\s+"));
            for (const QString& word : label->text().split(space, Qt::SkipEmptyParts))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(word));
        } else {
            // A single-line label with a tooltip can still be read whole, so it is exempt.
            if (!label->toolTip().isEmpty())
                continue;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        }
        // One pixel of slack: with room 200, a widest of 201 passes and 202 is reported.
        if (widest > room + 1)
            cut << label->text().left(40) + QStringLiteral(" (%1 > %2)").arg(widest).arg(room);
    }
    return cut;
}

QStringList cutScrollAreas(QWidget* root)
{
    QStringList cut;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        // Only areas that forbid a horizontal scroll bar are checked; elsewhere a narrow viewport
        // can scroll.
        if (!area->isVisibleTo(root) || !content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        // The content's need is the larger of its fixed minimum and its layout's minimum hint.
        const int need = std::max(content->minimumWidth(), content->minimumSizeHint().width());
        if (area->viewport()->width() + 1 < need)
            cut << area->objectName() + QStringLiteral(" needs %1, has %2").arg(need).arg(area->viewport()->width());
    }
    return cut;
}

QStringList straySideScrollBars(QWidget* root)
{
    QStringList stray;
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        // Text edits are skipped.
        if (!area->isVisibleTo(root) || qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area))
            continue;
        const QScrollBar* bar = area->horizontalScrollBar();
        if (bar->isVisibleTo(root) && bar->maximum() > bar->minimum())
            stray << QString::fromLatin1(area->metaObject()->className()) + QLatin1Char(' ')
                    + (area->objectName().isEmpty() ? area->accessibleName() : area->objectName())
                    + QStringLiteral(" scrolls sideways by %1 px").arg(bar->maximum() - bar->minimum());
    }
    return stray;
}

QStringList cutCells(QWidget* root)
{
    QStringList cut;
    for (QAbstractItemView* view : root->findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!view->isVisibleTo(root) || !model || qobject_cast<QHeaderView*>(view))
            continue;
        const QRect shown = view->viewport()->rect();
        // The rows in view, top to bottom: each one's cells in every column.
        for (QModelIndex row = view->indexAt(QPoint(1, 1)); row.isValid();) {
            const QRect rowRect = view->visualRect(row);
            // Stops at the first row below the viewport or without a visual rectangle.
            if (rowRect.top() > shown.bottom() || !rowRect.isValid())
                break;
            for (int column = 0; column < model->columnCount(row.parent()); ++column) {
                const QModelIndex cell = row.siblingAtColumn(column);
                const QString text = cell.data(Qt::DisplayRole).toString();
                const QAbstractItemDelegate* delegate = view->itemDelegateForIndex(cell);
                // A delegate of a view's own draws what it likes; the standard one draws the text on one line.
                if (text.isEmpty() || !delegate || typeid(*delegate) != typeid(QStyledItemDelegate)
                    || !cell.data(Qt::ToolTipRole).toString().isEmpty())
                    continue;
                const QRect box = view->visualRect(cell);
                if (box.width() <= 0)
                    continue; // a hidden column
                const QVariant font = cell.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
                // Example: a 120 px cell with a 16 px icon leaves 120 - 8 - 20 = 92 px for its
                // text.
                int room = box.width() - 8; // the style's text margins
                if (!cell.data(Qt::DecorationRole).isNull())
                    room -= view->iconSize().width() + 4;
                // Only the first line of the text is measured.
                const int need = metrics.horizontalAdvance(text.section(QLatin1Char('\n'), 0, 0));
                if (need > room)
                    cut << QString::fromLatin1(view->metaObject()->className()) + QLatin1Char(' ')
                            + (view->objectName().isEmpty() ? view->accessibleName() : view->objectName())
                            + QStringLiteral(": \"%1\" (%2 > %3) without a tooltip")
                                  .arg(text.left(40))
                                  .arg(need)
                                  .arg(room);
            }
            const QModelIndex next = view->indexAt(QPoint(1, rowRect.bottom() + 2));
            // Stops when the next probe lands on the same row again.
            if (next == row || (next.row() == row.row() && next.parent() == row.parent()))
                break;
            row = next;
        }
    }
    return cut;
}

namespace {

bool insideScrolledArea(QWidget* widget, QWidget* root)
{
    // Any scroll area between the widget and root counts, not only the nearest holder.
    for (QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea*>(w))
            return true;
    }
    return false;
}

QString describe(QWidget* w)
{
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w))
        text = label->text().left(30);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        text = button->text();
    // Without label or button text, the tooltip, or else the accessible name, identifies the
    // widget; the object name is preferred over all of them.
    if (text.isEmpty())
        text = (w->toolTip().isEmpty() ? w->accessibleName() : w->toolTip()).left(40);
    return (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
        + (w->objectName().isEmpty() ? text : w->objectName()))
        .trimmed();
}

} // namespace

QStringList outsideOrSquashed(QDialog* dialog)
{
    QStringList faults;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Separate windows owned by the dialog are skipped.
        if (!w->isVisibleTo(dialog) || w->isWindow())
            continue;
        // Outside the widget holding it is cut off there (a scrolled area's content moves by design).
        QWidget* holder = w->parentWidget();
        // Scroll content is exempt; elsewhere the child's geometry must lie wholly inside its
        // parent's rectangle.
        if (!insideScrolledArea(w, dialog) && !holder->rect().contains(w->geometry()))
            faults << describe(w)
                    + QStringLiteral(" at %1,%2 %3x%4 outside %5 %6x%7")
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(holder == dialog ? QStringLiteral("the dialog") : describe(holder))
                          .arg(holder->width())
                          .arg(holder->height());
        const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPushButton*>(w);
        // Controls must be as tall as their minimum hint; other widgets need no height unless they
        // are labels.
        int need = control ? w->minimumSizeHint().height() : 0;
        // A label shorter than its text at its width cuts its lines or draws them over its neighbours.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty() && label->pixmap().isNull())
            need = label->wordWrap() ? label->heightForWidth(label->width()) : label->minimumSizeHint().height();
        // One pixel of slack, as in the other checks.
        if (w->height() + 1 < need)
            faults << describe(w) + QStringLiteral(" squashed to %1 (needs %2)").arg(w->height()).arg(need);
    }
    return faults;
}

QStringList idleRoom(QDialog* dialog, const QWidget* window)
{
    QStringList faults;
    // The 32 px subtracted is height the window keeps beside the dialog.
    const int spare = window->height() - 32 - dialog->height();
    // The height scroll areas got beyond what the layout asks for them: content or an empty band in them.
    int scrolled = 0;
    for (QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
        QWidget* content = area->widget();
        if (!area->isVisibleTo(dialog) || !content)
            continue;
        // Each area's height beyond the larger of its hint and its minimum is summed, so the
        // dialog check below does not count it as idle room.
        scrolled += std::max(0, area->height() - std::max(area->sizeHint().height(), area->minimumHeight()));
        QScrollBar* bar = area->verticalScrollBar();
        // A scroll range of no more than the spare height is reported.
        if (bar->isVisibleTo(dialog) && bar->maximum() > 0 && bar->maximum() <= spare)
            faults << describe(area)
                    + QStringLiteral(" scrolls %1 px though its window has %2 px to spare")
                          .arg(bar->maximum())
                          .arg(spare);
        int need
            = content->hasHeightForWidth() ? content->heightForWidth(content->width()) : content->sizeHint().height();
        need = std::max(need, content->minimumSizeHint().height());
        // More than 48 px of viewport beyond the content's need is reported as an empty band.
        if (area->viewport()->height() - need > 48)
            faults << describe(area)
                    + QStringLiteral(" shows %1 px with %2 px of content").arg(area->viewport()->height()).arg(need);
    }
    if (QLayout* layout = dialog->layout()) {
        const int need = layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialog->width())
                                                     : layout->totalSizeHint().height();
        // Example: a 600 px dialog with 100 px of scroll-area surplus and a layout needing 420 px
        // leaves 80 px over, more than 48, so it is reported.
        if (dialog->height() - scrolled - need > 48)
            faults << QStringLiteral("the dialog is %1 px tall for %2 px of content")
                          .arg(dialog->height())
                          .arg(need + scrolled);
    }
    return faults;
}

namespace {

// A control the user presses or types into (the line edit inside a drop-down or spin box is part of it).
bool isControl(const QWidget* w)
{
    if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A line edit owned by a drop-down or spin box belongs to that control and is checked with it.
    if (qobject_cast<const QLineEdit*>(w))
        return !qobject_cast<const QComboBox*>(w->parentWidget())
            && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w))
        return !text->isReadOnly();
    return false;
}

QRect rectIn(const QWidget* w, const QWidget* window)
{
    // Only the origin is mapped; the size carries over, giving the widget's rectangle in window
    // coordinates.
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

// How far `r` reaches past `room` on each side (left, right, top, bottom); 0 where it does not.
std::array<int, 4> overflow(const QRect& r, const QRect& room)
{
    // Example: r spanning x 10 to 110 against a room ending at x 100 gives {0, 10, 0, 0}.
    return {std::max(0, room.left() - r.left()), std::max(0, r.right() - room.right()),
        std::max(0, room.top() - r.top()), std::max(0, r.bottom() - room.bottom())};
}

// The scroll bar the user sees for `area` along `orientation`: its own when shown, else a shown bar of
// the same range laid over the area (a slim indicator of the area's own making); nullptr when none shows.
const QScrollBar* shownBar(QAbstractScrollArea* area, Qt::Orientation orientation)
{
    const QScrollBar* own = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    // The visibility checked is the bar's effective visibility, not visibility relative to a root.
    if (own->isVisible())
        return own;
    QWidget* window = area->window();
    const QRect over(area->mapTo(window, QPoint(0, 0)), area->size());
    // Another visible bar of the same orientation and maximum that overlaps the area stands in for
    // a hidden own bar; in that case the area's own bar is returned, and its value and range give
    // the reach.
    for (const QScrollBar* bar : window->findChildren<QScrollBar*>())
        if (bar != own && bar->isVisible() && bar->orientation() == orientation && bar->maximum() == own->maximum()
            && over.intersects(QRect(bar->mapTo(window, QPoint(0, 0)), bar->size())))
            return own;
    return nullptr;
}

// Moves `r` into the viewport `room` of `area` as far as its shown scroll bars can bring it, as the user
// would scroll; what is still out of reach is written to `faults` for `name`.
QRect scrollIntoView(QRect r, const QRect& room, QAbstractScrollArea* area, const QString& name, QStringList& faults)
{
    // Side indices 0 to 3 match the order of overflow's result.
    static const char* const sides[] = {"left", "right", "top", "bottom"};
    const auto past = overflow(r, room);
    for (int side = 0; side < 4; ++side) {
        if (past[side] <= 1)
            continue;
        const QScrollBar* bar = shownBar(area, side < 2 ? Qt::Horizontal : Qt::Vertical);
        // Past the left or top edge the user scrolls back by value minus minimum; past the right
        // or bottom, forward by maximum minus value.
        const int reach = !bar ? 0 : side % 2 == 0 ? bar->value() - bar->minimum() : bar->maximum() - bar->value();
        const int moved = std::min(reach, past[side]);
        const int sign = side % 2 == 0 ? 1 : -1;
        // Moves r by what scrolling brings back: right for left and top overflow, left or up for
        // the others.
        r.translate(side < 2 ? sign * moved : 0, side < 2 ? 0 : sign * moved);
        // Example: 30 px past the right edge with the bar at 0 of 20 moves r 20 px left and
        // reports "which scrolls only 20 px".
        if (moved < past[side])
            faults << name
                    + QStringLiteral(" %1 px past the %2 edge of %3, %4")
                          .arg(past[side])
                          .arg(QLatin1String(sides[side]))
                          .arg(describe(area))
                          .arg(!bar ? QStringLiteral("which shows no scroll bar there")
                                    : QStringLiteral("which scrolls only %1 px").arg(reach));
    }
    return r;
}

} // namespace

QStringList unreachable(QWidget* window)
{
    static const char* const sides[] = {"left", "right", "top", "bottom"};
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Only enabled, visible, non-empty controls of this window are checked.
        if (!isControl(w) || !w->isVisible() || !w->isEnabled() || w->window() != window || w->size().isEmpty())
            continue;
        // A control inside another (a drop-down's button) is checked with it.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != window && !inner; p = p->parentWidget())
            inner = isControl(p);
        if (inner)
            continue;
        const QString name = describe(w);
        const int before = faults.size();
        QRect r = rectIn(w, window);
        // Walks outwards through the holders and stops at the first holder that reports a fault,
        // so each control reports one containment failure.
        for (QWidget* p = w->parentWidget(); p && p != window && faults.size() == before; p = p->parentWidget()) {
            const QRect room = rectIn(p, window);
            auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget());
            // A scroll area's viewport bounds its content only after scrolling, so r is first
            // moved as far as the shown bars allow.
            if (area && p == area->viewport()) {
                r = scrollIntoView(r, room, area, name, faults);
                continue;
            }
            // The scroll area itself adds no bound beyond its viewport, checked just before.
            if (qobject_cast<QAbstractScrollArea*>(p))
                continue; // its viewport was the holder
            const auto past = overflow(r, room);
            for (int side = 0; side < 4; ++side)
                if (past[side] > 1)
                    faults << name
                            + QStringLiteral(" %1 px past the %2 edge of %3")
                                  .arg(past[side])
                                  .arg(QLatin1String(sides[side]))
                                  .arg(describe(p));
        }
        if (faults.size() != before)
            continue;
        // A control that fits every holder must still lie inside the window.
        const auto past = overflow(r, window->rect());
        for (int side = 0; side < 4; ++side)
            if (past[side] > 1)
                faults << name
                        + QStringLiteral(" %1 px past the %2 edge of the window")
                              .arg(past[side])
                              .arg(QLatin1String(sides[side]));
    }
    return faults;
}

QStringList outOfSight(const QList<QWidget*>& widgets)
{
    QStringList faults;
    for (QWidget* w : widgets) {
        QWidget* window = w->window();
        const QRect whole = rectIn(w, window);
        // The part in view is the rectangle clipped by the window and by every ancestor in turn.
        QRect seen = whole.intersected(window->rect());
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            seen = seen.intersected(rectIn(p, window));
        // A hidden widget counts as showing 0 px; a visible one is reported whenever any of it is
        // clipped.
        if (!w->isVisible() || seen != whole)
            faults << describe(w)
                    + QStringLiteral(" shows %1 of its %2 px tall")
                          .arg(w->isVisible() ? std::max(0, seen.height()) : 0)
                          .arg(whole.height());
    }
    return faults;
}

QStringList cutTabs(QWidget* root)
{
    QStringList faults;
    QList<QTabBar*> bars = root->findChildren<QTabBar*>();
    // findChildren leaves out root itself, so a tab bar passed as root is added explicitly.
    if (auto* self = qobject_cast<QTabBar*>(root))
        bars.prepend(self);
    for (QTabBar* bar : std::as_const(bars)) {
        if (!bar->isVisible())
            continue;
        // The room the tabs are drawn in: the bar, short of its scroll buttons while they show.
        int right = bar->width();
        // The leftmost visible scroll button narrows the room to the space left of it.
        for (const QToolButton* scroller : bar->findChildren<QToolButton*>())
            if (scroller->isVisible())
                right = std::min(right, scroller->x());
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QRect r = bar->tabRect(i);
            // A doubled ampersand shows as one in the tab, so the message uses the shown text.
            const QString label = bar->tabText(i).replace(QLatin1String("&&"), QLatin1String("&"));
            // Only tabs straddling an edge are reported; tabs wholly beyond an edge are not.
            if ((r.left() < right && r.right() >= right) || (r.left() < 0 && r.right() >= 0))
                faults << QStringLiteral("tab \"%1\" cut by the edge of its bar (%2 of %3 px shown)")
                              .arg(label)
                              .arg(std::min(r.right() + 1, right) - std::max(r.left(), 0))
                              .arg(r.width());
        }
    }
    return faults;
}

QStringList idleScrollBars(QWidget* root)
{
    QStringList faults;
    for (QScrollBar* bar : root->findChildren<QScrollBar*>()) {
        // Only visible bars whose range is empty are reported.
        if (!bar->isVisible() || bar->maximum() > bar->minimum())
            continue;
        QWidget* owner = bar->parentWidget();
        // The owner is the nearest enclosing scroll area below root; at root, root itself names
        // the bar.
        while (owner && owner != root && !qobject_cast<QAbstractScrollArea*>(owner))
            owner = owner->parentWidget();
        faults << QStringLiteral("%1 scroll bar of %2 with nothing to scroll")
                      .arg(bar->orientation() == Qt::Horizontal ? QStringLiteral("a horizontal")
                                                                : QStringLiteral("a vertical"))
                      .arg(owner ? describe(owner) : describe(bar));
    }
    return faults;
}

QStringList dialogOutsideWindow(QDialog* dialog, const QWidget* window)
{
    QStringList faults;
    // The dialog's own rectangle: the frame a window system adds around it is not the dialog's.
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    // Too wide is reported alone; otherwise the position is checked.
    if (dialog->width() > area.width())
        faults
            << QStringLiteral("the dialog is %1 px wide in a window %2 px wide").arg(dialog->width()).arg(area.width());
    else if (!area.contains(dialog->geometry()))
        faults << QStringLiteral("the dialog at %1,%2 %3x%4 lies outside its window at %5,%6 %7x%8")
                      .arg(dialog->x())
                      .arg(dialog->y())
                      .arg(dialog->width())
                      .arg(dialog->height())
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height());
    return faults;
}

QWidget* firstField(QDialog* dialog)
{
    QWidget* w = dialog;
    // Walks the focus chain from the dialog until it wraps back to it, returning the first widget
    // reachable by Tab that takes input; widgets outside the dialog are passed over.
    do {
        w = w->nextInFocusChain();
        if (!dialog->isAncestorOf(w) || !w->isVisibleTo(dialog) || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->isReadOnly())
            return w;
        if (auto* text = qobject_cast<QPlainTextEdit*>(w); text && !text->isReadOnly())
            return w;
        if (auto* text = qobject_cast<QTextEdit*>(w); text && !text->isReadOnly())
            return w;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w); spin && !spin->isReadOnly())
            return w;
        // A drop-down, a tick, a chip or a segment is a field as much as a text.
        if (qobject_cast<QComboBox*>(w))
            return w;
        // Checkable buttons count as fields, except tool buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && button->isCheckable() && !qobject_cast<QToolButton*>(w))
            return w;
    } while (w != dialog);
    return nullptr;
}

QPushButton* defaultButton(QDialog* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        // The first visible default button in child order.
        if (b->isDefault() && b->isVisibleTo(dialog))
            return b;
    }
    return nullptr;
}

QPushButton* primaryButton(QDialog* dialog)
{
    QPushButton* primary = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        const QString role = b->property("role").toString();
        // A later visible filled or danger button replaces an earlier one, so the last in child
        // order wins; with none, the default button is used.
        if (b->isVisibleTo(dialog) && (role == QLatin1String("filled") || role == QLatin1String("danger")))
            primary = b;
    }
    return primary ? primary : defaultButton(dialog);
}

bool wheelDown(ScrollAwayPage* page, const std::function<bool()>& until)
{
    QAbstractScrollArea* list = page->shownList();
    if (!list)
        return false;
    QScrollBar* bar = list->verticalScrollBar();
    const QPoint at = list->viewport()->rect().center();
    // At most 100 wheel notches are sent, one downward notch each.
    for (int i = 0; i < 100 && !until(); ++i) {
        // The page offset and bar value are folded into one number, so movement of either counts;
        // example: offset 40 and value 7 give 4000007.
        const int before = page->offset() * 100000 + bar->value();
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
        // Stops once a notch moves neither the header nor the list.
        if (page->offset() * 100000 + bar->value() == before)
            break;
    }
    return until();
}

QStringList shortLists(QWidget* root, int minimum, int* pages)
{
    QStringList faults;
    for (ScrollAwayPage* page : root->findChildren<ScrollAwayPage*>()) {
        if (!page->isVisible())
            continue;
        // Every visible page is counted, even one without a shown list.
        if (pages)
            ++*pages;
        QAbstractScrollArea* list = page->shownList();
        if (!list)
            continue;
        QScrollBar* bar = list->verticalScrollBar();
        // Scrolls until the header is fully away and the list is at its end, so the height checked
        // is the most room the list can get.
        wheelDown(page, [&] { return page->offset() >= page->headerHeight() && bar->value() >= bar->maximum(); });
        const bool rowsOutOfView = bar->maximum() > bar->minimum();
        // Only lists that still have rows out of view must reach `minimum`.
        if (rowsOutOfView && list->height() < minimum)
            faults << describe(list)
                    + QStringLiteral(" shows %1 px of its rows (header %2 of %3 px scrolled away)")
                          .arg(list->height())
                          .arg(page->offset())
                          .arg(page->headerHeight());
    }
    return faults;
}

namespace {

// Where the last row of `list` ends in its viewport; -1 without rows.
int lastRowBottom(const QAbstractItemView* list)
{
    const QModelIndex last = lastShownRow(list);
    // The bottom of the last shown row in viewport coordinates, or -1.
    return last.isValid() ? list->visualRect(last).bottom() : -1;
}

} // namespace

QStringList idleListRoom(QWidget* root)
{
    QStringList faults;
    for (ScrollAwayPage* page : root->findChildren<ScrollAwayPage*>()) {
        auto* list = qobject_cast<QAbstractItemView*>(page->shownList());
        if (!page->isVisible() || !list)
            continue;
        const QScrollBar* bar = list->verticalScrollBar();
        const int bottom = lastRowBottom(list);
        // Lists without rows are skipped, as are lists neither scrolled nor under a scrolled-away
        // header.
        if (bottom < 0 || (page->offset() == 0 && bar->value() == bar->minimum()))
            continue;
        int cover = 0;
        for (const FloatingActionButton* fab : page->window()->findChildren<FloatingActionButton*>())
            cover = std::max(cover, fab->coverOf(list));
        const int empty = list->viewport()->height() - 1 - bottom;
        // Example: a 500 px viewport with the last row ending at 300 leaves 199 px; with a cover
        // of 56 the limit is 80, so it is reported.
        if (empty > cover + 24)
            faults << describe(list)
                    + QStringLiteral(" shows %1 px of empty room under its last row (header %2 of %3 px scrolled "
                                     "away, list scrolled %4 of %5 px)")
                          .arg(empty)
                          .arg(page->offset())
                          .arg(page->headerHeight())
                          .arg(bar->value())
                          .arg(bar->maximum());
    }
    return faults;
}

} // namespace test
