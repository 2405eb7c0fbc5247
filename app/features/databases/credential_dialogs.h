#pragma once
// The dialogs of the Credentials card: the lifetime of a new temporary login, a credentials file shown
// once, and a rotated password that the vault failed to store.
#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <chrono>
#include <optional>

class QVBoxLayout;
class QHBoxLayout;

// The frame the database dialogs share: a title, a content column and a row of buttons at the end.
QDialog* databaseDialog(QWidget* parent, const QString& title, int width, QVBoxLayout** content, QHBoxLayout** buttons);

// "Issue a temporary login": the lifetime chosen (8 hours at first), nothing when cancelled.
QCoro::Task<std::optional<std::chrono::hours>> showTemporaryCredentialDialog(QWidget* context);
// "Credentials file": the file text, once; "Copy" puts it on the clipboard. Only "I've saved it" closes it.
QCoro::Task<void> showCredentialsFileDialog(QWidget* context, QString text);
// "Save this password now": the only copy of a password the database already uses. Closing it
// before "Copy" asks first, so that the password is not dropped by a stray Esc.
QCoro::Task<void> showUnsavedPasswordDialog(QWidget* context, QString password);

class UnsavedPasswordDialog : public QDialog {
    Q_OBJECT

public:
    UnsavedPasswordDialog(const QString& password, QWidget* parent);
    bool copied() const { return copied_; }

public slots:
    void reject() override;

private:
    QCoro::Task<void> closeAfterAsking();

    bool copied_ = false;
    bool asking_ = false;
};
