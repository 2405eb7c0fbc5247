#pragma once
#include "models/instant.h"

#include <QString>
#include <chrono>
#include <optional>

class QWidget;

// "just now" below 10 s (and for future times), then "N s ago", "N min ago", "N h ago", "N d ago".
QString formatAgo(const Instant& time, const std::optional<Instant>& now = {});
// A metrics window as the control plane takes it: whole minutes + "m" below an hour, else whole hours + "h".
QString goDuration(std::chrono::milliseconds duration);
// A chart window: whole minutes + " min" below an hour, else whole hours + " h".
QString formatRange(std::chrono::milliseconds duration);
// Whether a window of this logical width is compact (below 600).
bool isCompactWidth(double windowWidth);
// Whether the window that holds `widget` is compact.
bool isCompactWidth(const QWidget* widget);
