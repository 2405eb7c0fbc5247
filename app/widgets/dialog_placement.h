#pragma once

class QDialog;

// Keeps an open dialog over the window it opened from while that window changes size or moves: centred
// over it, and never wider or taller than it leaves beside a margin of 16 px on each side (back to the
// size the dialog had when the window has room again); a bottom sheet spans the window's width at its
// bottom edge. A dialog that opens wider or taller than that is made to fit at once. Installed once per
// dialog; calling it again does nothing.
void keepDialogPlaced(QDialog* dialog);

// For a dialog whose content grows after it opens (a preview shown in `later`, hidden until then): it
// opens as high over its window as leaves room below it for `later` and `more` (what `later` will hold
// that it does not hold yet), centred as it will be once grown, so that it grows downwards without
// scrolling. Set before the dialog is shown.
void keepRoomToGrow(QDialog* dialog, QWidget* later, int more = 0);
