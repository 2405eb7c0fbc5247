/*
 * Keeps the theme in force in one process-wide value and turns a theme's colour scheme into what
 * Qt widgets read: a palette, application fonts and a style sheet. apply() stores the theme first,
 * installs a fresh AppStyle, the palette, the base, button and header fonts, and last the style
 * sheet. The sheet's @names are filled with scheme colours, blended hover and pressed colours, and
 * tinted arrow image files written by AppStyle. setRole switches a widget to one of the sheet's
 * role variants after the sheet is in place. Small helpers turn colours into style sheet text and
 * fade or blend them.
 */
#include "theme/app_theme.h"

#include "theme/app_colors.h"
#include "theme/app_style.h"

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace {

// A function-local static, so current() answers with the dark theme even before apply() has run.
// apply() assigns over this same object.
AppTheme& inForce()
{
    static AppTheme theme = AppTheme::dark();
    return theme;
}

// An opaque colour becomes "#rrggbb". Any other becomes rgba() with its alpha as a fraction to
// three decimals, so a colour faded to 0.38 ends in 0.380.
QString css(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// The colour is taken by value, and the copy comes back with only its alpha changed.
QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// A colour blended over another, as a pressed or hovered layer looks.
QColor over(const QColor& base, const QColor& layer, qreal opacity)
{
    // Each channel moves the given fraction of the way toward the layer and is truncated: 0 toward
    // 255 at 0.08 gives int(20.4) = 20. The result is always opaque, whatever the alpha of either
    // input.
    auto mix = [&](int a, int b) { return int(a + (b - a) * opacity); };
    return QColor(mix(base.red(), layer.red()), mix(base.green(), layer.green()), mix(base.blue(), layer.blue()));
}

} // namespace

AppTheme AppTheme::dark()
{
    return AppTheme(ColorScheme::darkScheme());
}

AppTheme AppTheme::light()
{
    // The light scheme is generated from the brand colour as seed, while dark() uses a fixed
    // scheme; both pass through the same palette and sheet code.
    return AppTheme(ColorScheme::lightFromSeed(AppColors::brand()));
}

const AppTheme& AppTheme::current()
{
    // A reference to the stored value, so a caller that keeps it sees the next apply() replace its
    // contents.
    return inForce();
}

void AppTheme::apply()
{
    // With no theme given, the dark theme is installed.
    apply(dark());
}

void AppTheme::apply(const AppTheme& theme)
{
    // Stored before anything is installed, so any reading of current() during the steps below
    // already sees the new theme.
    inForce() = theme;
    QApplication& app = *qApp;
    // A new AppStyle on each call. QApplication takes ownership, deletes the previous style and
    // polishes existing widgets again, which reinstalls the input guards through AppStyle::polish.
    app.setStyle(new AppStyle);
    app.setPalette(theme.palette());
    // Starts from the current application font, so repeated calls keep its family and only reset
    // size and spacing. 14 px with 0.25 spacing are the same values as AppText::bodyMedium.
    QFont font = app.font();
    font.setPixelSize(14);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
    app.setFont(font);
    // Buttons, tabs and table headings use the label-large and label-medium weights; widgets may still set
    // their own font.
    QFont label = font;
    // DemiBold is weight 600; with 14 px and 0.1 spacing this matches AppText::labelLarge.
    label.setWeight(QFont::DemiBold);
    label.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    // A font set for a class name also covers its subclasses, so push, tool, check and radio
    // buttons all take it.
    app.setFont(label, "QAbstractButton");
    app.setFont(label, "QTabBar");
    QFont heading = label;
    // Headers keep the DemiBold weight but use 12 px with 0.4 spacing.
    heading.setPixelSize(12);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    app.setFont(heading, "QHeaderView");
    // Building the sheet writes the tinted arrow images it points to, so those files exist before
    // the sheet is installed.
    app.setStyleSheet(theme.styleSheet());
}

void AppTheme::setRole(QWidget* widget, const char* role)
{
    widget->setProperty("role", QString::fromLatin1(role));
    // The sheet matches [role=...] selectors only when a widget is polished. After the property
    // changes, the widget is unpolished and polished again to take the new rules, then repainted.
    // A role the sheet does not name leaves only the plain rules for its class.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QColor AppTheme::appBarBackground() const
{
    // The dark theme's app bar uses the fixed colour from AppColors; the light theme's matches the
    // window surface.
    return colors.dark ? AppColors::darkAppBar() : colors.surface;
}

QPalette AppTheme::palette() const
{
    const ColorScheme& c = colors;
    // setColor without a group sets every group of a role at once, so only the Disabled overrides
    // below differ between groups.
    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surfaceContainerLow);
    p.setColor(QPalette::AlternateBase, c.surfaceContainer);
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::Button, c.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, c.onSurface);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::ToolTipBase, c.surfaceContainerHighest);
    p.setColor(QPalette::ToolTipText, c.onSurface);
    // Placeholder text uses the fixed muted colour, the same in both themes.
    p.setColor(QPalette::PlaceholderText, AppColors::muted());
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::LinkVisited, c.primary);
    p.setColor(QPalette::Light, c.surfaceContainerHighest);
    p.setColor(QPalette::Midlight, c.surfaceContainerHigh);
    p.setColor(QPalette::Mid, c.outline);
    p.setColor(QPalette::Dark, c.surfaceContainerLowest);
    p.setColor(QPalette::Shadow, c.shadow);
    // Only the Disabled group changes: text roles at 38 % of onSurface and buttons at 12 %, the
    // same fractions as the sheet's disabled colours.
    const QColor disabledText = withAlpha(c.onSurface, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(c.onSurface, 0.12));
    return p;
}

QString AppTheme::styleSheet() const
{
    const ColorScheme& c = colors;
    // Computed once and used for every disabled background and foreground in the sheet.
    const QString disabledBg = css(withAlpha(c.onSurface, 0.12));
    const QString disabledFg = css(withAlpha(c.onSurface, 0.38));
    // Each @name is a placeholder filled below. Variants follow the widget's role property and the
    // invalid and compact properties. A focused widget trades a thicker border for less padding,
    // so its content does not move. A push button's 1 px border and 6px 20px padding become 2 px
    // and 5px 19px. A filled button goes from no border and 7px 24px to 2 px and 5px 22px. An
    // input's 8px 12px becomes 7px 11px.
    QString s = QStringLiteral(R"(
QToolTip { background: @surfaceContainerHighest; color: @onSurface; border: 1px solid @outlineVariant; padding: 4px 8px; }

QPushButton { background: transparent; color: @primary; border: 1px solid @outline; border-radius: 20px;
    padding: 6px 20px; min-height: 26px; }
QPushButton:hover { background: @hoverSurface; }
QPushButton:disabled { color: @disabledFg; border-color: @disabledBg; }
QPushButton[role="filled"] { background: @primary; color: @onPrimary; border: none; padding: 7px 24px; }
QPushButton[role="filled"]:hover { background: @primaryHover; }
QPushButton[role="filled"]:pressed { background: @primaryPressed; }
QPushButton[role="filled"]:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[role="danger"] { background: @error; color: @onPrimary; border: none; padding: 7px 24px; }
QPushButton[role="danger"]:hover { background: @errorHover; }
QPushButton[role="danger"]:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[role="tonal"] { background: @secondaryContainer; color: @onSecondaryContainer; border: none; padding: 7px 24px; }
QPushButton[role="tonal"]:hover { background: @tonalHover; }
QPushButton[role="tonal"]:disabled { background: @disabledBg; color: @disabledFg; }
QPushButton[role="text"] { background: transparent; color: @primary; border: none; padding: 7px 12px; }
QPushButton[role="text"]:hover { background: @primaryLayer; }
QPushButton[role="text"]:disabled { background: transparent; color: @disabledFg; }
QPushButton[role="chip"] { background: @surfaceContainerLow; color: @onSurface; border: 1px solid @outlineVariant;
    border-radius: 8px; padding: 4px 12px; min-height: 22px; font-weight: 500; }
QPushButton[role="chip"]:checked { background: @primaryContainer; color: @onPrimaryContainer; }
QPushButton[role="segment"] { background: transparent; color: @onSurfaceVariant; border: 1px solid @outlineVariant;
    border-radius: 0px; padding: 4px 12px; min-height: 22px; }
QPushButton[role="segment"]:checked { background: @primaryContainer; color: @onPrimaryContainer; }
QToolButton { background: transparent; color: @onSurfaceVariant; border: none; border-radius: 6px; padding: 6px; }
QToolButton:hover { background: @hoverSurface; }
QToolButton:pressed { background: @surfaceContainerHighest; }
QToolButton::menu-indicator { image: none; width: 0px; }

QPushButton:focus { border: 2px solid @focusRing; padding: 5px 19px; }
QPushButton[role="filled"]:focus, QPushButton[role="danger"]:focus, QPushButton[role="tonal"]:focus {
    border: 2px solid @onSurface; padding: 5px 22px; }
QPushButton[role="text"]:focus { border: 2px solid @focusRing; padding: 5px 10px; }
QPushButton[role="chip"]:focus, QPushButton[role="segment"]:focus { border: 2px solid @focusRing; padding: 3px 11px; }
QToolButton:focus { border: 2px solid @focusRing; padding: 4px; }
QCheckBox:focus, QRadioButton:focus { color: @primary; }

QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateTimeEdit {
    background: @surfaceContainerLow; color: @onSurface; border: 1px solid @outlineVariant; border-radius: 8px;
    padding: 8px 12px; selection-background-color: @primaryContainer; selection-color: @onPrimaryContainer; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus,
QDateTimeEdit:focus { border: 2px solid @primary; padding: 7px 11px; }
QLineEdit[invalid="true"], QPlainTextEdit[invalid="true"] { border: 1px solid @error; }
QLineEdit[invalid="true"]:focus, QPlainTextEdit[invalid="true"]:focus { border: 2px solid @focusRing; padding: 7px 11px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QComboBox:disabled { color: @disabledFg; }
QComboBox { padding-right: 32px; }
QComboBox:focus { padding-right: 31px; }
QComboBox::drop-down { border: none; width: 32px; }
QComboBox::down-arrow { image: url(@arrowImage); width: 20px; height: 20px; }
QComboBox::down-arrow:disabled { image: url(@arrowDisabledImage); }
QSpinBox, QDoubleSpinBox, QDateTimeEdit { padding-right: 32px; }
QSpinBox:focus, QDoubleSpinBox:focus, QDateTimeEdit:focus { padding-right: 31px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; width: 28px; border: none;
    background: transparent; }
QAbstractSpinBox::up-button { subcontrol-position: top right; border-top-right-radius: 8px; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; border-bottom-right-radius: 8px; }
QAbstractSpinBox::up-button:hover, QAbstractSpinBox::down-button:hover { background: @hoverSurface; }
QAbstractSpinBox::up-arrow { image: url(@upArrowImage); width: 16px; height: 16px; }
QAbstractSpinBox::down-arrow { image: url(@arrowImage); width: 16px; height: 16px; }
QAbstractSpinBox::up-arrow:disabled, QAbstractSpinBox::up-arrow:off { image: url(@upArrowDisabledImage); }
QAbstractSpinBox::down-arrow:disabled, QAbstractSpinBox::down-arrow:off { image: url(@arrowDisabledImage); }
QComboBox QAbstractItemView::item { min-height: 32px; padding: 0px 12px; }
QComboBox QAbstractItemView { background: @surfaceContainerHigh; border: 1px solid @outlineVariant;
    selection-background-color: @surfaceContainerHighest; }

QFrame[role="card"] { background: @surfaceContainer; border: 1px solid @outlineVariant; border-radius: 10px; }
QFrame[role="appBar"] { background: @appBar; border: none; border-bottom: 1px solid @outlineVariant; }
QFrame[role="surfaceLow"] { background: @surfaceContainerLow; border: none; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { color: @outlineVariant; }

QTabWidget::pane { border: none; border-top: 1px solid @outlineVariant; }
QTabBar { qproperty-drawBase: 0; }
QTabBar::tab { background: transparent; color: @onSurfaceVariant; padding: 10px 16px; border: none;
    border-bottom: 3px solid transparent; font-weight: 500; }
QTabBar::tab:selected { color: @primary; border-bottom: 3px solid @primary; font-weight: 600; }
QTabBar::tab:hover { background: @hoverSurface; }
QTabBar[compact="true"]::tab { padding: 10px 8px; }
QTabBar::scroller { width: 72px; }
QTabBar QToolButton { background: @surface; border: none; border-radius: 0px; padding: 0px; }
QTabBar QToolButton#ScrollLeftButton { border-left: 1px solid @outlineVariant; }
QTabBar QToolButton:hover { background: @surfaceContainerHigh; }

QHeaderView { background: @surfaceContainerLow; border: none; }
QHeaderView::section { background: @surfaceContainerLow; color: @onSurfaceVariant; border: none;
    border-bottom: 1px solid @outlineVariant; padding: 0px 12px; min-height: 40px; }
QTableView, QTreeView, QListView { background: transparent; color: @onSurface; border: none;
    gridline-color: @outlineVariant; selection-background-color: @primaryContainer;
    selection-color: @onPrimaryContainer; alternate-background-color: @surfaceContainerLow; }
QTableView::item { border-bottom: 1px solid @outlineVariant; padding: 0px 12px; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: transparent; }
QCalendarWidget QToolButton { color: @onSurface; padding: 6px 10px; }
QCalendarWidget QToolButton#qt_calendar_prevmonth { qproperty-icon: url(@previousImage); qproperty-iconSize: 20px 20px; }
QCalendarWidget QToolButton#qt_calendar_nextmonth { qproperty-icon: url(@nextImage); qproperty-iconSize: 20px 20px; }
QCalendarWidget QTableView { background: transparent; color: @onSurface; alternate-background-color: transparent;
    selection-background-color: @primary; selection-color: @onPrimary; outline: none; }
QCalendarWidget QTableView::item { padding: 0px; border: none; }
QCalendarWidget QTableView { border: 2px solid transparent; border-radius: 8px; }
QCalendarWidget QTableView:focus { border-color: @focusRing; }
QCalendarWidget QTableView:disabled { color: @disabledFg; }

QMenu { background: @surfaceContainerHigh; color: @onSurface; border: 1px solid @outlineVariant; border-radius: 10px;
    padding: 4px 0px; }
QMenu::item { padding: 8px 24px 8px 16px; min-height: 24px; }
QMenu::item:selected { background: @surfaceContainerHighest; }
QMenu::item:disabled { color: @onSurfaceVariant; }
QMenu::separator { height: 1px; background: @outlineVariant; margin: 4px 0px; }

QDialog { background: @surfaceContainerHigh; }
QDialog[role="sheet"] { background: @surfaceContainerLow; }

QProgressBar { background: @surfaceContainerHighest; border: none; border-radius: 2px; max-height: 4px;
    text-align: center; color: transparent; }
QProgressBar::chunk { background: @primary; border-radius: 2px; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0px; }
QScrollBar::handle { background: @outline; border-radius: 4px; min-height: 24px; min-width: 24px; margin: 2px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
)");
    // Replacement runs in array order, so each longer name comes before any name that begins it.
    // If @surface went first, it would turn @surfaceContainerLow into a colour followed by
    // ContainerLow; the same holds for @outline, @onSurface, @primary, @onPrimary and @error.
    // Arrow files are named by icon and colour, so a colour already written is reused. An empty
    // path from arrowImage leaves that url() empty.
    const std::pair<const char*, QString> vars[] = {
        {"@surfaceContainerHighest", css(c.surfaceContainerHighest)},
        {"@surfaceContainerHigh", css(c.surfaceContainerHigh)},
        {"@surfaceContainerLow", css(c.surfaceContainerLow)},
        {"@surfaceContainer", css(c.surfaceContainer)},
        {"@surface", css(c.surface)},
        {"@onSurfaceVariant", css(c.onSurfaceVariant)},
        {"@onSurface", css(c.onSurface)},
        {"@outlineVariant", css(c.outlineVariant)},
        {"@outline", css(c.outline)},
        {"@onPrimaryContainer", css(c.onPrimaryContainer)},
        {"@primaryContainer", css(c.primaryContainer)},
        {"@primaryHover", css(over(c.primary, c.onPrimary, 0.08))},
        {"@primaryPressed", css(over(c.primary, c.onPrimary, 0.12))},
        {"@primaryLayer", css(withAlpha(c.primary, 0.08))},
        {"@onPrimary", css(c.onPrimary)},
        {"@primary", css(c.primary)},
        {"@onSecondaryContainer", css(c.onSecondaryContainer)},
        {"@secondaryContainer", css(c.secondaryContainer)},
        {"@tonalHover", css(over(c.secondaryContainer, c.onSecondaryContainer, 0.08))},
        {"@errorHover", css(over(c.error, c.onError, 0.08))},
        {"@error", css(c.error)},
        {"@hoverSurface", css(withAlpha(c.onSurface, 0.08))},
        {"@appBar", css(appBarBackground())},
        {"@disabledBg", disabledBg},
        {"@disabledFg", disabledFg},
        {"@upArrowImage", AppStyle::arrowImage(c.onSurfaceVariant, "expand_less")},
        {"@upArrowDisabledImage", AppStyle::arrowImage(withAlpha(c.onSurface, 0.38), "expand_less")},
        {"@arrowImage", AppStyle::arrowImage(c.onSurfaceVariant)},
        {"@previousImage", AppStyle::arrowImage(c.onSurface, "chevron_left")},
        {"@nextImage", AppStyle::arrowImage(c.onSurface, "chevron_right")},
        {"@arrowDisabledImage", AppStyle::arrowImage(withAlpha(c.onSurface, 0.38))},
        // Rings on outlined and icon buttons: the brand colour, which stands out on every surface.
        {"@focusRing", css(c.primary)},
    };
    // Each pass replaces every occurrence of one name in the whole text.
    for (const auto& [name, value] : vars)
        s.replace(QLatin1String(name), value);
    return s;
}
