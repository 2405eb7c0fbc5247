#pragma once
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;

// A labelled text field: the label above, the line edit, and an error text in red under it.
class TextField : public QWidget {
    Q_OBJECT

public:
    explicit TextField(const QString& label, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    QString label() const;
    // Shows `error` under the field (and marks the field), or clears it.
    void setError(const std::optional<QString>& error);
    std::optional<QString> error() const;

private:
    QLabel* label_;
    QLineEdit* edit_;
    QLabel* error_;
    // Made at the first error.
    QWidget* errorBorder_ = nullptr;
};

// Makes `edit` show the start of its text whenever the text is set while the user is not in it, so a
// long value opens readable from its first character; focus brought by the keyboard or the code puts
// the cursor back at the end as usual. The application style applies it to every line edit.
void showTextStart(QLineEdit* edit);
