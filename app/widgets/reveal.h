#pragma once

class QWidget;

// Scrolls every scroll area that holds `widget` so that it shows (a message that just appeared at the end
// of a long form, the field a refusal names). Content that was only now shown or changed is laid out
// first, and brought into view again once the layouts it asked for have run.
void revealInScrollArea(QWidget* widget);
