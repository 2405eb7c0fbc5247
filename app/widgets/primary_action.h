#pragma once
#include "theme/app_icons.h"

#include <QString>
#include <functional>

class QAbstractButton;
class QPushButton;
class QWidget;

// A page's main action. Ask for a button form (inline or app bar) and the floating form: wide
// windows show the labelled button, compact ones (isCompactWidth) the floating button, never both.
class PrimaryAction {
public:
    PrimaryAction(QString label, AppIcons::Ref icon, std::function<void()> onPressed);

    // A filled button (icon at 18 and the label), shown only while the window is not compact.
    QPushButton* inlineButton(QWidget* parent = nullptr) const;
    // The same button with 4 pixels left and 12 right, for an app bar's right end; hidden while compact.
    QWidget* appBarAction(QWidget* parent = nullptr) const;
    // A floating action button over `page`'s bottom-right corner (the label as tooltip), shown only while compact.
    QAbstractButton* fab(QWidget* page) const;

    QString label;
    AppIcons::Ref icon;
    std::function<void()> onPressed;
};
