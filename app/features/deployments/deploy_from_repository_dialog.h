#pragma once
#include "models/git.h"
#include "models/server.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <exception>
#include <optional>
#include <utility>

class ApiClient;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// An environment text that is not KEY=value lines.
class EnvFormatError : public std::exception {
public:
    explicit EnvFormatError(QString message);
    QString message;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// Deploys a repository's Dockerfile in one go: checks the file at the chosen ref, has the control
// plane generate a Compose file for it, and deploys that file on the chosen server. Accepted when the
// deployment was created; deploymentId() then holds its id (empty when the answer named none). While the
// requests run, "Cancel", Esc and the window's close button wait for their answer.
class DeployFromRepositoryDialog : public QDialog {
    Q_OBJECT

public:
    DeployFromRepositoryDialog(ApiClient* client, GitRepository repository, QWidget* parent = nullptr);

    QString deploymentId() const { return deploymentId_; }
    bool isDeploying() const { return deploying_; }

    // "KEY=value" lines, blank and "#" lines skipped, in the order the names first appear (a repeated
    // name keeps its place and takes the later value). Throws EnvFormatError.
    static QList<std::pair<QString, QString>> parseEnv(const QString& text);

private:
    QCoro::Task<void> loadOptions();
    QCoro::Task<void> deploy();
    void setDeploying(bool deploying);
    void setError(const QString& text);

    ApiClient* client_;
    GitRepository repository_;
    QString deploymentId_;
    bool deploying_ = false;
    QStackedWidget* stack_;
    QLabel* loadFailure_;
    QLineEdit* name_;
    QComboBox* ref_;
    QLineEdit* context_;
    QLineEdit* dockerfile_;
    QLineEdit* port_;
    QComboBox* server_;
    QPlainTextEdit* env_;
    QCheckBox* onPush_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* deploy_;
    DialogHold open_;
};
