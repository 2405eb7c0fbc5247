/*
 * Sets up the top-level widget: window title, application-wide dark theme, default English (US)
 * locale, and a margin-free layout holding the session gate.
 */
#include "vornick_app.h"

#include "features/auth/session_gate.h"
#include "theme/app_theme.h"

#include <QLocale>
#include <QVBoxLayout>

VornickApp::VornickApp(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Vornick"));
    AppTheme::apply();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SessionGate(this));
}
