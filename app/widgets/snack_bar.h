#pragma once
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QTimer;

// A short message floating at the bottom of the window, one at a time: a new one replaces the old. It
// keeps clear of what stays at the window's foot (the status bar, a navigation bar, a page's footer)
// and of buttons the user cannot scroll out from under it, and follows them while it shows; where no
// free place is left for it, the list under it gets room to scroll its last row above it. On a
// compact window it carries a close button unless it offers an action.
class SnackBar : public QFrame {
    Q_OBJECT

public:
    using QFrame::show;

    // Shows `text` over the window that holds `anchor` for 4 s (or `durationMs`); an action button when
    // both a label and a callback are given. Returns the bar (it deletes itself when it ends).
    static SnackBar* show(QWidget* anchor, const QString& text, std::optional<QString> actionLabel = {},
        std::function<void()> onAction = {}, int durationMs = 4000);
    // The bar shown over the window that holds `anchor`, if any.
    static SnackBar* current(const QWidget* anchor);

    QString text() const;
    // Closes the bar now.
    void dismiss();

    ~SnackBar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, std::optional<QString> actionLabel, std::function<void()> onAction,
        int durationMs);
    void place();
    // Places the bar again once the events under way have run (a page shown, a layout applied).
    void placeSoon();
    // Gives the list in `area` `room` more pixels to scroll at its end while the bar shows, so that its
    // last row can be scrolled out from under the bar; given back when the bar goes.
    void reserveRoom(QScrollArea* area, int room);
    void giveRoomBack();

    struct Reserved {
        QPointer<QWidget> content;
        int room = 0;
        int minimumHeight = 0;
    };
    QList<Reserved> reserved_;

    QLabel* text_;
    QAbstractButton* close_;
    std::function<void()> onAction_;
    bool hasAction_ = false;
    bool placing_ = false;
};
