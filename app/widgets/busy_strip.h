#pragma once
class QProgressBar;
class QWidget;

// A thin indeterminate progress strip for work that runs over what a page already shows (a sync, a
// decision, a reload of a chart). Its room is kept while it is hidden, so that showing it moves nothing
// below it: place it where that room belongs to the page anyway (between a header and its list, under
// a section's heading), never where it would open a gap of its own. Shown and hidden with setVisible.
QProgressBar* busyStrip(QWidget* parent, int height = 4);
