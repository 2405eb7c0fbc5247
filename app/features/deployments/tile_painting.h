#pragma once
// Rows that delegates paint: pieces placed line by line, from which both a row's height and its
// painting come, so that the two never disagree.
#include "widgets/status_tone.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

class QPainter;

struct TilePiece {
    enum Kind { Text, Wrapped, Pill, Tag, Pixmap, Button, Fill };
    Kind kind = Text;
    QRect rect;
    QString text;
    QFont font;
    QColor color;
    StatusTone tone = StatusTone::Neutral;
    QPixmap pixmap;
    QString id; // names a piece that reacts to clicks
};

class TileLayout {
public:
    TileLayout(int left, int top, int width);

    // Starts a line; pieces added until the next line() or finish() sit side by side, `spacing` apart,
    // centred on the line's height. `indent` is added to the left edge of this line.
    void line(int spacing = 8, int indent = 0);
    // A one-line text; a stretching text takes what the line leaves and ends in "…".
    void text(const QString& text, const QFont& font, const QColor& color, bool stretch = false, int fixedWidth = -1);
    // A one-line text that gives way first on a line too narrow: it ends in "…", or leaves the line when
    // too little is left, before a stretching text shrinks.
    void secondaryText(const QString& text, const QFont& font, const QColor& color);
    void pill(const QString& label, StatusTone tone);
    // A small label on a rounded background of its colour at 12 %.
    void tag(const QString& text, const QColor& color);
    void pixmap(const QPixmap& pixmap, int size);
    // A flat button with an icon; click it by its id.
    void button(const QString& label, const QPixmap& icon, const QString& id, const QColor& color);
    // A text wrapped over as many lines as it needs, on lines of its own.
    void wrapped(const QString& text, const QFont& font, const QColor& color, int indent = 0);
    void gap(int pixels);
    // Ends the last line; bottom() is then the height used.
    void finish();

    int bottom() const { return y_; }
    const QList<TilePiece>& pieces() const { return pieces_; }
    void paint(QPainter* painter) const;
    // The id of the clickable piece at `pos`, or empty.
    QString hit(const QPoint& pos) const;

private:
    void closeLine();

    int left_;
    int width_;
    int y_;
    int spacing_ = 8;
    int indent_ = 0;
    qsizetype lineStart_ = -1;
    QList<TilePiece> pieces_;
};

// The deployment screens' fonts for painted rows.
namespace tile_fonts {
QFont title();
QFont body();
QFont small();
QFont label();
QFont mono(int pixelSize = 12);
QColor muted();
QColor onSurface();
} // namespace tile_fonts
