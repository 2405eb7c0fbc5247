/*
 * Stateless builders and readers for the Kubernetes pages: an app bar with a refresh button,
 * centred body text, body swapping, list rows, and lenient readers of JSON booleans and numeric
 * text.
 */
#include "features/kubernetes/kubernetes_widgets.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/list_row.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace k8sui {

AppBar* appBar(QWidget* page, const QString& title, bool back, QToolButton** refresh)
{
    auto* bar = new AppBar(page, title, back);
    QToolButton* refreshButton = bar->addIconAction(AppIcons::Ref("refresh"), QStringLiteral("Refresh"));
    refreshButton->setObjectName(QStringLiteral("refresh"));
    *refresh = refreshButton;
    return bar;
}

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = AppText::label(text, AppText::bodyMedium(), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setContentsMargins(24, 24, 24, 24);
    return label;
}

void replaceBody(QVBoxLayout* layout, QWidget*& current, QWidget* next)
{
    // Deletion is deferred so that a body still handling an event, such as the click that caused
    // the swap, is not destroyed under it.
    if (current)
        current->deleteLater();
    current = next;
    current->setObjectName(QStringLiteral("body"));
    layout->addWidget(current, 1);
    current->show();
}

bool isTrue(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // Only a JSON boolean counts, so the string "true" or the number 1 gives false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

QWidget* listRow(const QString& title, const QString& subtitle, QWidget* leading, QWidget* trailing, QWidget* parent)
{
    auto* row = new ListRow(title, parent);
    row->setObjectName(QStringLiteral("overviewRow"));
    if (leading)
        row->setLeading(leading);
    if (!subtitle.isNull())
        row->addLine(subtitle);
    if (trailing)
        row->addTrailing(trailing);
    return row;
}

qint64 wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    int at = 0;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        at = 1;
    // Empty text after trimming, or a lone sign, gives 0.
    if (at >= t.size())
        return 0;
    // Every character after the sign must be an ASCII digit, so "1.5", "1e3" or "1 2" give 0.
    for (int i = at; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    // A digit run too large for qint64 fails the conversion and also gives 0.
    return ok ? value : 0;
}

} // namespace k8sui
