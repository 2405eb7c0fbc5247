#pragma once
#include "widgets/selectable_text.h"

class QAction;

// A value the user may need whole: an id, a digest, a path, a URL, a label key. It never makes what holds
// it wider than the room it has: it wraps (between words, and anywhere inside a word wider than its line),
// or, made to keep to one line, is elided in the middle. Where it does not show whole on one line, its
// tooltip holds the whole value (unless it has a tooltip of its own). "Copy" in its context menu, and
// Ctrl+C while nothing is selected, copy the whole value; a selection is copied as selected. Elided, it
// takes no clicks: a click on it is one on what holds it (a row that opens).
class ValueLabel : public SelectableText {
    Q_OBJECT

public:
    enum class Fit { Wrap, ElideMiddle };

    ValueLabel(const QString& value, const TextStyle& style, QWidget* parent = nullptr);
    ValueLabel(const QString& value, const TextStyle& style, Fit fit, QWidget* parent = nullptr);
    // An identifier (an id, a digest, a hash) in the monospaced style of `size` pixels.
    static ValueLabel* identifier(const QString& value, QWidget* parent, Fit fit = Fit::Wrap, qreal size = 13);

    QString value() const { return text(); }
    void setValue(const QString& value);
    Fit fit() const { return fit_; }
    // The text drawn: the value, or its middle elided.
    QString shownText() const;
    // Whether the value shows whole on one line at the current width.
    bool showsWholeOnOneLine() const;
    // Copies the whole value.
    QAction* copyAction() const { return copy_; }
    // Keeps it `width` wide, as a column of keys is (setFixedWidth alone leaves a layout free to give
    // less to a label that wraps).
    void setColumnWidth(int width);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void elide();

    Fit fit_;
    QAction* copy_;
};
