#pragma once
#include <QDialog>

class TextField;

// A headed dialog asking for one name, with "Cancel" and a filled confirm button, the default: Return accepts.
// `name()` is the field's text trimmed.
class NamePromptDialog : public QDialog {
    Q_OBJECT

public:
    NamePromptDialog(const QString& title, const QString& fieldLabel, const QString& proposal,
        const QString& confirmLabel, int fieldWidth, QWidget* parent);

    QString name() const;

private:
    TextField* field_;
};
