#pragma once
#include "theme/text_style.h"
#include "widgets/value_label.h"

#include <QFrame>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;

// One row of a short list (accounts, alert rules, clusters, registries, schedules, releases, backups):
// an optional leading widget, a title with its lines under it, and trailing controls (a switch, buttons,
// a menu). Whatever a user typed into a name, the row is never wider than its room and its controls stay
// in view: every text wraps (anywhere inside a word wider than its line) or, made to keep to one line,
// is elided in the middle, and where it does not show whole on one line its tooltip holds the whole value.
// A row that opens something (setOnOpen) opens on a click anywhere outside its controls; its texts then
// take no clicks of their own (their context menu still copies them).
class ListRow : public QFrame {
    Q_OBJECT

public:
    // A title in `style`; the title style of a list row when none is given.
    explicit ListRow(const QString& title, QWidget* parent = nullptr);
    ListRow(const QString& title, const TextStyle& style, QWidget* parent = nullptr);

    ValueLabel* title() const { return title_; }
    // Adds a line under the title and the lines before it: in the subtitle style unless `style` is given.
    ValueLabel* addLine(const QString& text, ValueLabel::Fit fit = ValueLabel::Fit::Wrap);
    ValueLabel* addLine(const QString& text, const TextStyle& style, ValueLabel::Fit fit = ValueLabel::Fit::Wrap);
    // Adds a widget of the row's own under its texts (a failure, a pill).
    void addBelow(QWidget* widget);
    // The widget before the texts (an icon, an avatar, a dot), aligned as given.
    void setLeading(QWidget* leading, Qt::Alignment alignment = Qt::AlignVCenter);
    // Adds a control after the texts and the controls added before; it keeps the size it asks for.
    void addTrailing(QWidget* control, Qt::Alignment alignment = Qt::AlignVCenter);
    // A click on the row outside its controls calls `open`.
    void setOnOpen(std::function<void()> open);

    QHBoxLayout* rowLayout() const { return row_; }
    QVBoxLayout* textColumn() const { return texts_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Puts `widget` under the texts added before it.
    void addText(QWidget* widget);

    QHBoxLayout* row_;
    QVBoxLayout* texts_;
    ValueLabel* title_;
    QList<ValueLabel*> lines_;
    std::function<void()> open_;
};
