#pragma once
// What the look tests share: where their pictures go, which control plane they draw, and the checks
// that find what a picture would show cut, squashed or out of reach.
//   VORNICK_LOOK_DIR=/tmp/look            writes each scene as a PNG there
//   VORNICK_LOOK_CONTROL_PLANE=http://…   draws the demo control plane instead of a scripted fake
#include "api/api_client.h"
#include "fake_control_plane.h"
#include "font_set.h"

#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class AppShell;
class QDialog;
class QPushButton;
class ScrollAwayPage;

namespace test {

// Writes `shot` as `name`.png into VORNICK_LOOK_DIR when that is set. False when the shot is empty
// or could not be written.
bool saveLook(const QPixmap& shot, const QString& name);

// Lets a scene come to rest before it is grabbed: every animation under its window that ends (a chart's
// transition, a slide, a fade) has ended and the layouts and paints it posted have run. False on timeout.
[[nodiscard]] bool settleLook(QWidget* scene, int timeoutMs = 10000);

// Points `client` at the demo control plane when VORNICK_LOOK_CONTROL_PLANE is set and returns false;
// otherwise makes `fake`, points `client` at it and returns true (the caller then scripts the fake).
bool openLookControlPlane(std::unique_ptr<FakeControlPlane>& fake, std::unique_ptr<ApiClient>& client);

// Scripts `fake` for an administrator's panel: every list under /api/ empty until the caller scripts it,
// the signed-in administrator ops@example.com and no local login required.
void scriptLookAdmin(FakeControlPlane* fake);

// The panel's shell on `client`, `size` large, shown, with its modules built; a warning when it does not open.
std::unique_ptr<AppShell> openLookShell(ApiClient* client, QSize size);
// Shows the module whose short label is `label`, lets its first answers arrive and returns its screen
// (nullptr when the shell has no such module).
QWidget* showLookModule(AppShell* shell, const ApiClient* client, const QString& label);

// A look test's class derives from this: its initTestCase() calls openLookControlPlane(fake, client) and
// scripts the fake when told to; save() lets a scene come to rest, then writes it. Under a font set other
// than the default, the rows at wider windows are skipped (rowRunsUnderFontSet).
class LookTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<FakeControlPlane> fake;
    std::unique_ptr<ApiClient> client;

    void save(QWidget* scene, const QString& name);

private slots:
    void init();
};

// The init() of a look test that does not derive from LookTest.
#define VORNICK_LOOK_ROWS_UNDER_FONT_SET()                                                                             \
    if (!test::rowRunsUnderFontSet(QTest::currentDataTag()))                                                           \
    QSKIP("checked at the narrowest windows under this font set")

// Labels under `root` whose text is cut: one-line text wider than the label that neither ends in "…"
// (EllipsisLabel) nor says more in a tooltip, and wrapped text with a word wider than the label (no
// tooltip mends a word cut in the middle).
QStringList cutLabels(QWidget* root);
// Scroll areas that never scroll sideways yet are narrower than their content.
QStringList cutScrollAreas(QWidget* root);
// Lists, tables, grids and scrolled columns showing a sideways scroll bar with something to scroll: a
// page scrolls only vertically, its rows and columns take the width they have. Texts that keep their
// lines (a log, an editor, a terminal) scroll sideways by design and are not counted.
QStringList straySideScrollBars(QWidget* root);
// Cells of the tables and lists under `root` (those drawn by the standard delegate) whose text does not
// fit their column and whose tooltip does not give it whole.
QStringList cutCells(QWidget* root);
// Widgets of `dialog` outside the widget holding them (cut off there), and fields, drop-downs, buttons
// and labels squashed below the height they need (a dialog that does not grow for an error line squeezes
// them; a wrapped label given fewer lines than its text cuts them or draws them over its neighbours).
QStringList outsideOrSquashed(QDialog* dialog);
// Room `dialog` wastes or withholds: a scroll area that scrolls although the dialog could grow within
// `window` to show all of it, and empty bands of more than 48 px in a scroll area or below the content.
QStringList idleRoom(QDialog* dialog, const QWidget* window);
// Enabled buttons and fields shown in `window` (a top-level window or a dialog) that the user cannot
// reach: partly outside the window or outside the widget holding them, or partly outside a scroll area's
// viewport on a side where that area shows no scroll bar or cannot scroll far enough. Each is named with
// where it is cut and by how many pixels.
QStringList unreachable(QWidget* window);
// Of `widgets`, those not wholly in sight as their window stands: cut by the window, by a widget holding
// them or by a scroll area's viewport (so that, at best, only scrolling brings them into view).
QStringList outOfSight(const QList<QWidget*>& widgets);
// Tabs shown in `root` or under it that the edge of their bar or its scroll buttons cut (a label read
// as its first letters).
QStringList cutTabs(QWidget* root);
// Scroll bars shown under `root` with nothing to scroll.
QStringList idleScrollBars(QWidget* root);
// `dialog` when it is wider than `window` or lies partly outside it.
QStringList dialogOutsideWindow(QDialog* dialog, const QWidget* window);
// The input a form dialog should open with the focus on: its first enabled field in the focus chain, one
// that takes typing (line edit, spin box, text edit) or a choice (drop-down, tick, chip, segment); nullptr
// when it has none.
QWidget* firstField(QDialog* dialog);
// The dialog's visible default button (the one Return presses), or nullptr.
QPushButton* defaultButton(QDialog* dialog);
// The dialog's filled (or red) action button, else its default button, or nullptr.
QPushButton* primaryButton(QDialog* dialog);
// Turns the wheel down over `page`'s shown list, a notch at a time, until `until` holds or nothing moves
// any more (the header first scrolls away, then the list); whether `until` holds.
bool wheelDown(ScrollAwayPage* page, const std::function<bool()>& until);
// The list pages shown under `root` (each a ScrollAwayPage) whose list, once scrolled to its end by
// the wheel, still shows less than `minimum` pixels of height while it has rows out of view.
// `pages` counts the list pages shown (their list may be hidden behind a message).
QStringList shortLists(QWidget* root, int minimum, int* pages = nullptr);

// The list pages shown under `root` (each a ScrollAwayPage) whose list, scrolled down or with its header
// scrolled away, leaves more empty room below its last row than the floating button over it needs: it
// scrolled further than its rows, or the header stays away although the list has no rows left to show.
QStringList idleListRoom(QWidget* root);

} // namespace test
