#pragma once
#include "api/enrollment_token.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class ApiClient;
class CopyableCommand;
class QButtonGroup;
class QLabel;
class QStackedWidget;

// Enrols a new server: asks once for a single-use token and shows the install command to run on the
// machine, for the chosen operating system and container runtime. Registers nothing itself.
class AddServerDialog : public QDialog {
    Q_OBJECT

public:
    explicit AddServerDialog(ApiClient* client, QWidget* parent = nullptr);

    // The command that fetches the install script and starts it with the token and runtime; a token
    // holding anything but plain characters is quoted, so the shell takes it as one word.
    static QString installCommand(const QString& token, const QString& os, const QString& runtime);
    // The advice shown above the command.
    static QString hint(const QString& os, const QString& runtime);

    QString os() const { return os_; }
    QString runtime() const { return runtime_; }
    void setOs(const QString& os);
    void setRuntime(const QString& runtime);
    std::optional<EnrollmentToken> token() const { return token_; }
    QString errorText() const;
    CopyableCommand* command() const { return command_; }
    QString hintText() const;

private:
    QCoro::Task<void> requestToken();
    void showState();

    ApiClient* client_;
    QString os_ = QStringLiteral("Linux");
    QString runtime_ = QStringLiteral("docker");
    std::optional<EnrollmentToken> token_;
    std::optional<QString> error_;
    QStackedWidget* content_;
    QLabel* errorLabel_;
    QButtonGroup* osGroup_;
    QButtonGroup* runtimeGroup_;
    QLabel* hint_;
    CopyableCommand* command_;
    QLabel* expires_;
};
