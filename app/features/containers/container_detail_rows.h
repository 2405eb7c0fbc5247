#pragma once
// The labelled rows and headings the container page's Overview tab is made of.
#include "models/instant.h"

#include <QList>
#include <QString>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;
struct TextStyle;

namespace container_detail_rows {

struct DetailRow {
    QString label;
    QString value;
    // An id or a digest: drawn monospaced.
    bool identifier = false;
};

// A heading with an optional button area at its right.
QHBoxLayout* addHeading(QVBoxLayout* column, QWidget* parent, const QString& title);
// Rows with a label draw it in a 140-pixel column; rows without one draw only their value, small. Keys and
// values wrap within the room they have, inside a word that is wider than it.
void addRows(QVBoxLayout* column, QWidget* parent, const QList<DetailRow>& rows);
// A heading (none when `title` is empty) and its rows.
void addSection(QVBoxLayout* column, QWidget* parent, const QString& title, const QList<DetailRow>& rows);
// The exact time, or "—".
QString exact(const std::optional<Instant>& t);

} // namespace container_detail_rows
