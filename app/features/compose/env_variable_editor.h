#pragma once
#include "models/compose.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// Edits a list of variables: a name and a value per row, a secret toggle and a remove button. Reads
// its starting variables once; its owner asks for currentVariables() and makes a new editor for
// other starting rows. Labels are not shown: they pass through unchanged.
class EnvVariableEditor : public QWidget {
    Q_OBJECT

public:
    explicit EnvVariableEditor(QList<EnvVariable> variables = {}, QWidget* parent = nullptr);

    // One variable per row with a non-blank name: name and label trimmed, the value as typed.
    QList<EnvVariable> currentVariables() const;
    int rowCount() const { return int(rows_.size()); }
    QLineEdit* nameField(int row) const { return rows_.at(row).name; }
    QLineEdit* valueField(int row) const { return rows_.at(row).value; }
    QToolButton* secretToggle(int row) const { return rows_.at(row).secretButton; }
    QToolButton* removeButton(int row) const { return rows_.at(row).removeButton; }

    void add();
    void remove(int row);

private:
    struct Row {
        QWidget* line = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* value = nullptr;
        QToolButton* secretButton = nullptr;
        QToolButton* removeButton = nullptr;
        QString label;
        bool secret = false;
    };
    void append(const EnvVariable& variable);
    void showSecret(Row& row);
    int indexOf(const QWidget* line) const;

    QList<Row> rows_;
    QVBoxLayout* rowsLayout_;
    QLabel* empty_;
};
