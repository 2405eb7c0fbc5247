#pragma once
#include "theme/app_icons.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <functional>

class TextField;

// A wide floating button (icon and label) that keeps itself at the bottom-right corner of `page`,
// 16 pixels from its edges, above the page's other children.
class WideFloatingButton : public QPushButton {
    Q_OBJECT

public:
    WideFloatingButton(const AppIcons::Ref& icon, const QString& label, QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// A row of a short list: an icon, a title, an optional subtitle and a dustbin button.
QWidget* adminListRow(const AppIcons::Ref& icon, const QString& title, const QString& subtitle,
    const QString& removeTip, std::function<void()> onRemove, QWidget* parent);

// A small yes-or-no form: a title, the fields, "Cancel" (no) and a filled "Add" (yes). Enter in a
// field answers yes. It sends nothing: its opener reads the fields.
class AddFormDialog : public QDialog {
    Q_OBJECT

public:
    AddFormDialog(const QString& title, QWidget* parent = nullptr);

    // Adds a labelled field and returns it.
    TextField* addField(const QString& label, const QString& hint = {});
    // Adds a line of explanatory text under the last field.
    void addNote(const QString& text);

private:
    QWidget* fields_;
};
