#pragma once
// Small pieces shared by the Kubernetes pages and their dialogs.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class AppBar;
class QComboBox;
class QDialog;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace k8sui {

// The app bar of a Kubernetes page with the refresh button it returns (tooltip "Refresh") at its end;
// further actions go into the bar's row.
AppBar* appBar(QWidget* page, const QString& title, bool back, QToolButton** refresh);
// A centred plain text filling the page's body (loading texts and failures).
QLabel* centredText(const QString& text, QWidget* parent);
// Puts `next` in the page's body in place of `current` (deleted later), stretched to fill `layout`.
void replaceBody(QVBoxLayout* layout, QWidget*& current, QWidget* next);
// A dialog with a title, `width` wide (0: as wide as its content); returns the layout for its content.
QDialog* titledDialog(QWidget* parent, const QString& title, int width, QVBoxLayout** content);
// Adds the dialog's buttons under its content: a text button that rejects (when `noLabel` is not empty)
// and a filled one that accepts. Returns the filled button.
QPushButton* addDialogButtons(QDialog* dialog, const QString& noLabel, const QString& yesLabel);
// A text read as a whole number (optional sign, decimal digits, surrounding spaces allowed); 0 when it
// does not read as one.
qint64 wholeNumber(const QString& text);

// The frame of the workload and model-server forms: the title, a scrolled 480-wide column of labelled
// fields, and under it "Cancel" (rejects) and a filled action button.
class FormFrame {
public:
    FormFrame(QDialog* dialog, const QString& title);
    void label(const QString& text);
    // A labelled one-line field, named after its label.
    QLineEdit* line(const QString& text, const QString& value);
    // The "Namespace" choice: the namespaces, and the chosen one appended when it is not among them.
    QComboBox* namespaceChoice(QStringList namespaces, const QString& chosen);
    // Closes the column and adds the buttons; the caller connects the action.
    void finish(QPushButton** cancel, QPushButton** action, const QString& actionLabel);

    QWidget* fields;
    QVBoxLayout* column;

private:
    QDialog* dialog_;
    QVBoxLayout* layout_;
    QScrollArea* scroll_;
};

} // namespace k8sui
