#pragma once
#include <QList>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QAbstractScrollArea;
class QVBoxLayout;

// The last row `view` shows: the last of its root, or of a tree's last row unfolded, and so on down; invalid
// without rows.
QModelIndex lastShownRow(const QAbstractItemView* view);

// A list page's header (intro, counters, banners, search, filters) above its list. The header
// scrolls away as the list scrolls down and comes back when the list is scrolled up past its top,
// so a short window gives the list most of its height. The header also comes back when focus
// enters it (Tab, a shortcut) and when Home or Page Up is pressed in a list at its top, and as far
// as the list leaves empty room under its last row once it has nothing left to scroll (a wider
// window, fewer rows): it is away only as far as the rows need its room.
class ScrollAwayPage : public QWidget {
    Q_OBJECT

public:
    explicit ScrollAwayPage(QWidget* parent = nullptr);
    ~ScrollAwayPage() override;

    // The header's widget and its vertical layout (no margins, no spacing).
    QWidget* header() const { return header_; }
    QVBoxLayout* headerLayout() const;
    // The list below the header; it gets all the height the header leaves.
    void setBody(QWidget* body);
    QWidget* body() const { return body_; }
    // A scrolling list in the body whose scrolling moves the header (a page may show one of several); an
    // item view is followed with the model it has.
    void follow(QAbstractScrollArea* list);
    // The followed list shown now, or nullptr (the page shows a message instead).
    QAbstractScrollArea* shownList() const;

    // How many pixels of the header are scrolled away, 0 to headerHeight().
    int offset() const { return offset_; }
    void setOffset(int offset);
    int headerHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Moves the header by a wheel's `dy` (negative scrolls down) when `list` lets it; false when the
    // list should scroll instead.
    bool scrollHeader(int dy, QAbstractScrollArea* list);
    void place();
    // Brings the header back as far as the shown list, unable to scroll, leaves empty room under its
    // rows: from the event loop, once the list has laid out its rows (Later), or now.
    void giveBackIdleRoomLater();
    void giveBackIdleRoom();

    QWidget* header_;
    QWidget* body_ = nullptr;
    QList<QPointer<QAbstractScrollArea>> lists_;
    int offset_ = 0;
    int placedHeight_ = 0; // the header's height when last placed
    bool idlePending_ = false;
};
