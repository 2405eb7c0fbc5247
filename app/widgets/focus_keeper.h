#pragma once
// Where the keyboard focus goes when the control that holds it turns disabled or hidden.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// Qt hands the focus of a control that turns disabled or hidden to the next control of the window's focus
// chain, which is often far away: a page's Back, the rail's collapse button, a dialog's Cancel, a field
// at the other end of a scrolled form, so that the next Space or Return does what the user never meant.
// The keeper, installed once for the application, moves it instead to the control's nearest neighbour:
// among the closest of its ancestors that holds another control the keyboard can work, the one nearest
// to it on the screen. Never to a place kept out (a page's Back, the rail, a dialog's Cancel), nor to a
// control with an effect of its own beside the work at hand (a chip, segment or tab, a filter, a download,
// a page's toolbar action: the next Space would switch what the page shows or start something else); when
// there is none, no control keeps the focus. Once the control can take the focus again it gets it back,
// unless the user has moved the focus meanwhile; a control that was hidden to be rebuilt hands this on
// to its copy, the control of the same kind, name and place that shows up under the same parent. When the
// focus went nowhere as a part of the page was drawn again (a list whose rows are rebuilt after an answer),
// the control drawn nearest to where it was, in the part that stayed (the same list), takes it once the
// new part has shown, unless the copy takes it back. A page or tab that a stack switches away from, or a
// window that closes, is left to the stack or the window.
class FocusKeeper : public QObject {
    Q_OBJECT

public:
    // Once per application; the application style calls it.
    static void install();
    // Marks `widget` and everything inside it as a place the focus never falls back to.
    static void keepOut(QWidget* widget);
    // True inside a kept-out place, and for a dialog's button that discards what the dialog holds (its
    // "Cancel", a button box's rejecting or destructive button).
    static bool isKeptOut(const QWidget* widget);
    // Marks `widget` and everything inside it as controls with an effect of their own (filters, downloads,
    // toolbar actions): the focus never falls back to them, though a page may still open on one.
    static void markOwnEffect(QWidget* widget);
    // True for a chip, a segment or a tab (their "role" property, or a tab bar), and inside a place marked
    // by markOwnEffect.
    static bool hasOwnEffect(const QWidget* widget);
    // The control that takes the focus from `control` when `control` can no longer hold it, or null.
    static QWidget* neighbourOf(const QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One widget on the way from the control up to the ancestor that stayed, as it can be told again
    // in a rebuilt copy.
    struct Step {
        QByteArray type;
        QString name;
        QString text;
        // Its place among the widgets of its kind beside it; not compared when negative.
        int index = 0;
        bool sameAs(const Step& other) const;
    };
    // Its place counts the widgets of its kind beside it, or only those not hidden.
    static Step stepOf(const QWidget* widget, bool shownOnly = false);
    // The control that had the focus when its window lost it (a dialog opened over it), and its way down
    // from the window.
    struct Away {
        QPointer<QWidget> window;
        QPointer<QWidget> control;
        QList<Step> path;
    };
    // Whether `widget` is reached from `anchor` by `path` (read upwards from the widget).
    static bool follows(const QWidget* widget, const QList<Step>& path, const QWidget* anchor, bool shownOnly);

    explicit FocusKeeper(QObject* parent);
    void focusChanged(QWidget* old, QWidget* now);
    void comeBack(const Away& away, QWidget* now);
    QWidget* moveAway(QWidget* lost, QWidget* now);
    void track(QWidget* lost, QWidget* fallback);
    void setLost(QWidget* lost);
    void watchShows(bool on);
    bool isCopy(const QWidget* widget) const;
    void giveBack();
    // The focus went nowhere: the control now nearest to where the lost one stood, in the part of the
    // window that stayed, takes it in its stead.
    void takeOverNearPlace();
    void forget();

    bool moving_ = false;
    bool tracking_ = false;
    bool watchingShows_ = false;
    // The control waiting for the focus (null while its rebuilt copy has not shown up yet).
    QPointer<QWidget> lost_;
    QMetaObject::Connection lostGone_;
    // Where the focus went meanwhile (null: nowhere).
    QPointer<QWidget> fallback_;
    // The nearest ancestor of the control that stayed, and the way down from it to the control.
    QPointer<QWidget> anchor_;
    QList<Step> path_;
    // The same ancestor, also where the control cannot be told from others of its kind, and where the
    // control stood (in its window's coordinates).
    QPointer<QWidget> area_;
    QRect place_;
    bool takeOverPending_ = false;
    // Per window that lost the focus: while a window is inactive Qt moves its focus unseen, and this is put
    // right when the window is active again.
    QList<Away> away_;
};
