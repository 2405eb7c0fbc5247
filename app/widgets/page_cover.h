#pragma once

class QWidget;

// Whether a page pushed on the navigator that holds `page` lies over it (a detail opened from a list).
// A page that is merely hidden, such as a module that is not the selected one, is not covered.
bool isCoveredByPage(const QWidget* page);
