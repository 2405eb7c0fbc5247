#include "features/kubernetes/kubernetes_widgets.h"

#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
    if (current)
        current->deleteLater();
    current = next;
    current->setObjectName(QStringLiteral("body"));
    layout->addWidget(current, 1);
    current->show();
}

QDialog* titledDialog(QWidget* parent, const QString& title, int width, QVBoxLayout** content)
{
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = AppText::label(title, AppText::headlineSmall(), dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    // Titles often carry a pod's or a deployment's name.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* body = new QVBoxLayout;
    body->setSpacing(12);
    layout->addLayout(body, 1);
    if (width > 0)
        dialog->setFixedWidth(width + 48);
    *content = body;
    return dialog;
}

QPushButton* addDialogButtons(QDialog* dialog, const QString& noLabel, const QString& yesLabel)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    if (!noLabel.isEmpty()) {
        auto* no = new QPushButton(noLabel, dialog);
        AppTheme::setRole(no, "text");
        no->setAutoDefault(false);
        QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
        row->addWidget(no);
    }
    auto* yes = new QPushButton(yesLabel, dialog);
    AppTheme::setRole(yes, "filled");
    yes->setAutoDefault(false);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(yes);
    static_cast<QVBoxLayout*>(dialog->layout())->addLayout(row);
    return yes;
}

qint64 wholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    int at = 0;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        at = 1;
    if (at >= t.size())
        return 0;
    for (int i = at; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok);
    return ok ? value : 0;
}

FormFrame::FormFrame(QDialog* dialog, const QString& title)
    : dialog_(dialog)
{
    dialog->setWindowTitle(title);
    layout_ = new QVBoxLayout(dialog);
    layout_->setContentsMargins(24, 24, 24, 20);
    layout_->setSpacing(16);
    layout_->addWidget(AppText::label(title, AppText::headlineSmall(), dialog));
    scroll_ = new QScrollArea(dialog);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fields = new QWidget(scroll_);
    // At least 480 wide, and as wide as the dialog, so the fields line up with the buttons.
    fields->setMinimumWidth(480);
    column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
}

void FormFrame::label(const QString& text)
{
    if (column->count() > 0)
        column->addSpacing(6);
    column->addWidget(AppText::label(text, AppText::labelLarge(), fields));
}

QLineEdit* FormFrame::line(const QString& text, const QString& value)
{
    label(text);
    auto* edit = new QLineEdit(value, fields);
    edit->setObjectName(text);
    column->addWidget(edit);
    return edit;
}

QComboBox* FormFrame::namespaceChoice(QStringList namespaces, const QString& chosen)
{
    label(QStringLiteral("Namespace"));
    auto* choice = new QComboBox(fields);
    choice->setObjectName(QStringLiteral("Namespace"));
    if (!namespaces.contains(chosen))
        namespaces << chosen;
    choice->addItems(namespaces);
    choice->setCurrentIndex(int(namespaces.indexOf(chosen)));
    column->addWidget(choice);
    return choice;
}

void FormFrame::finish(QPushButton** cancel, QPushButton** action, const QString& actionLabel)
{
    scroll_->setWidget(fields);
    scroll_->setMinimumWidth(480 + scroll_->verticalScrollBar()->sizeHint().width());
    // The fields show in full while the window has room for them; beyond that they scroll.
    const QWidget* window = dialog_->parentWidget() ? dialog_->parentWidget()->window() : nullptr;
    const int room = window ? std::max(160, window->height() - 220) : 600;
    scroll_->setMinimumHeight(std::min({fields->sizeHint().height(), room, 600}));
    layout_->addWidget(scroll_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    *cancel = new QPushButton(QStringLiteral("Cancel"), dialog_);
    AppTheme::setRole(*cancel, "text");
    (*cancel)->setAutoDefault(false);
    QObject::connect(*cancel, &QPushButton::clicked, dialog_, &QDialog::reject);
    *action = new QPushButton(actionLabel, dialog_);
    (*action)->setObjectName(QStringLiteral("submit"));
    AppTheme::setRole(*action, "filled");
    (*action)->setAutoDefault(false);
    (*action)->setDefault(true);
    buttons->addWidget(*cancel);
    buttons->addWidget(*action);
    layout_->addLayout(buttons);
}

} // namespace k8sui
