#pragma once
// The fonts the tests draw with. A test program draws with one of the font sets of tests/fonts, never with
// the fonts the machine happens to have: VORNICK_FONT_SET names the set ("dejavu", the default,
// "liberation" or "nimbus") and FONTCONFIG_FILE its configuration. CTest sets both; a program run by hand
// without them draws with the default set. To try another configuration by hand, set FONTCONFIG_FILE alone.
#include <QString>

namespace test {

// Called before the application starts: points fontconfig at the font set's configuration unless
// FONTCONFIG_FILE names one, and keeps fontconfig's cache in the build tree (nothing is written into the
// user's home, which may be read-only).
void pinFonts();

// The font set in force.
QString fontSet();

// Whether the default set is in force. Figures measured with its fonts (how many cards show at first
// sight, a width in pixels) are checked only then; what holds by structure (nothing cut, everything in
// reach, every dialog inside its window) holds with every set.
bool defaultFontSet();

// Whether a look test's data row tagged `tag` runs under the font set in force: every row under the default
// set; under the others the rows at the narrowest windows (560 px wide or the compact ones), where text runs
// out of room first and the window is short as well, and the rows that name no window. A tag names its
// window's width first ("560x700", "deployment@1024", "catalog-1440").
bool rowRunsUnderFontSet(const char* tag);

// Once the application runs: what is wrong when it does not draw with the fonts of the set (they are not
// installed), else nothing. A configuration named by hand is not checked.
QString missingFonts();

} // namespace test
