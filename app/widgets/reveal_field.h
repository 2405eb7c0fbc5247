#pragma once

class QWidget;

// Scrolls every scroll area that holds `field` so that the field (with the message under it, when it is
// part of `field`) shows, once the layouts waiting to run have run: a check that stops a form brings the
// field it names into view.
void revealField(QWidget* field);
