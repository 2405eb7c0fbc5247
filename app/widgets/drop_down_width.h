#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QComboBox;

// Keeps a drop-down at least as wide as its longest entry (up to its window's width, and within the
// viewport of an area that scrolls it), whatever width its page gave it, so it never cuts its current
// text. The application style puts every drop-down under this rule when it is polished.
class DropDownWidth : public QObject {
    Q_OBJECT

public:
    // Puts `combo` under the rule; calling it again changes nothing.
    static void keep(QComboBox* combo);
    // Puts `combo` under the rule's narrow form, for a row of drop-downs that should take little room: the
    // drop-down is as wide as its longest entry up to `maxWidth`, whatever is chosen (a choice never moves
    // what lies around it), a longer choice is elided (see ElidingComboBox), and its open list is as wide
    // as its longest entry.
    static void fitCurrent(QComboBox* combo, int maxWidth);
    // The width `combo` needs to show its longest entry whole, within `limit`.
    static int needed(const QComboBox* combo, int limit);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DropDownWidth(QComboBox* combo);
    void follow(QAbstractItemModel* model);
    // Fits once control returns to the event loop, so a list filled item by item is measured once.
    void fitLater();
    void fit();

    QComboBox* combo_;
    bool current_ = false;
    int maxWidth_ = 0;
    QPointer<QAbstractItemModel> model_;
    bool pending_ = false;
    // The widths the page gave the drop-down before the rule widened it (-1: not yet fitted).
    int ownMinimum_ = -1;
    int ownMaximum_ = -1;
    // The viewports of the scroll areas it was fitted in, followed as they resize.
    QList<QObject*> areas_;
};
