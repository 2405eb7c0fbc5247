#pragma once
#include "theme/app_icons.h"
#include "widgets/form_dialog.h"

#include <QCoroTask>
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

// A row of a short list: an icon, a title, an optional subtitle and a dustbin button (a ListRow).
QWidget* adminListRow(const AppIcons::Ref& icon, const QString& title, const QString& subtitle,
    const QString& removeTip, std::function<void()> onRemove, QWidget* parent);

// A small form: a title, the fields, "Cancel" and a filled "Add". Enter in a field presses "Add". With a
// request, "Add" runs it while the form stays open: success closes the form, a refusal shows in it with
// the fields kept. Without one, "Add" closes the form and its opener reads the fields.
class AddFormDialog : public FormDialog {
    Q_OBJECT

public:
    // Makes the request from the fields when "Add" is pressed; it must read them before it awaits anything.
    using Request = std::function<QCoro::Task<Reply>()>;

    AddFormDialog(const QString& title, QWidget* parent = nullptr);

    // Adds a labelled field and returns it.
    TextField* addField(const QString& label, const QString& hint = {});
    // Adds a line of explanatory text under the last field.
    void addNote(const QString& text);
    void setRequest(Request request) { request_ = std::move(request); }

protected:
    bool validate() override { return true; }
    QCoro::Task<Reply> request() override;

private:
    Request request_;
};
