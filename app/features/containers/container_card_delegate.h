#pragma once
#include "features/containers/container_delegate_click.h"
#include "features/containers/container_view.h"

#include <QFont>
#include <QRect>
#include <optional>

class ContainerTableModel;

// Paints the container list's cards (and, with grouping, the section headers above them) for
// narrow list areas, and hit-tests the card's check box, action button and menu button.
class ContainerCardDelegate final : public ContainerClickDelegate {
    Q_OBJECT

public:
    explicit ContainerCardDelegate(ContainerTreeView* view);

    void setSelectionMode(bool on);
    bool selectionMode() const { return selectionMode_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString toolTipAt(const QRect& rect, const QModelIndex& index, const QPoint& pos) const override;

    // Where the card's own action button and its "More actions" button sit in a row's rectangle.
    static QRect actionButtonRect(const QRect& row);
    static QRect menuButtonRect(const QRect& row);
    // The card's main action for a state: "stop" (running), "resume" (paused) or "start".
    static QString mainAction(const QString& state);

signals:
    void groupTapped(const QModelIndex& index);
    void cardTapped(const QModelIndex& index);
    void actionRequested(const QModelIndex& index, const QString& action);
    // The card's "More actions" button was clicked; `button` is where it is on the screen.
    void menuRequested(const QModelIndex& index, const QRect& button);

private:
    bool clicked(const ContainerClick& click, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    int textWidth(const QRect& row) const;
    bool showsActions(const QModelIndex& index) const;
    // What a card's height is made of, measured once: a view asks the height of every row it lays out.
    struct Metrics {
        int fixed = 0;  // margins, the title line and the state line
        int detail = 0; // the detail line, when a card has one
        int monoLine = 0;
        int monoMaxAdvance = 0;  // the widest character of the server line's font
        bool monoHasDot = false; // whether that font has the separator dot itself
        QFont mono;
    };
    const Metrics& metrics() const;

    ContainerTreeView* view_;
    bool selectionMode_ = false;
    mutable std::optional<Metrics> metrics_;
};
