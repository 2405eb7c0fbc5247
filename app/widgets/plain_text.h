#pragma once
#include <QString>
#include <QTextDocument>

// Control-plane text in places where Qt reads markup or mnemonics.

// A tooltip shows as typed: Qt renders a tooltip that looks like markup as rich text.
inline QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// A menu item or button text shows "&" as typed instead of taking it for a shortcut marker.
inline QString plainMenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
