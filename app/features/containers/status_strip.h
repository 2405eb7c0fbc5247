#pragma once
#include <QString>
#include <optional>

class QLabel;
class QWidget;

// The amber strip across a stream's pane that tells why the stream stopped or what went wrong.
QLabel* makeStatusStrip(QWidget* parent);
// Shows `text` in the strip, or hides the strip when there is none.
void setStatusStrip(QLabel* strip, const std::optional<QString>& text);
