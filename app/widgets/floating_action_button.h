#pragma once
#include <QAbstractButton>
#include <QList>
#include <QPointer>

class QAbstractItemView;

// A 56-pixel floating action button (primary, icon in onPrimary) that keeps itself at the bottom-right
// corner of `page`, 16 pixels from its edges, above the page's other children.
//
// The lists of the page (its item views) fill their room under the button, and while the button is
// shown over the bottom of a list, that list scrolls as much further than its rows as the button covers
// of it: at the end of the list its last rows, with their buttons, stand clear of the floating one.
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT

public:
    FloatingActionButton(const QIcon& icon, const QString& tooltip, QWidget* page);

    QSize sizeHint() const override { return {56, 56}; }
    void setVisible(bool visible) override;

    // How many pixels at the bottom of `list`'s viewport the button covers (0 while it is hidden or
    // beside the list).
    int coverOf(const QAbstractItemView* list) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // Gives the page's lists (also those made since) their room at the end, sized to the button's place.
    void keepListsClear();

    QList<QPointer<QObject>> clearances_;
};
