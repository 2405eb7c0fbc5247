#pragma once
#include "models/compose.h"
#include "models/git.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class ApiClient;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// Imports one Compose file from a repository at a branch or tag, linked so that it can be re-synced:
// the file is previewed (fetched and checked as Compose) before it can be imported under a name.
// Accepted with imported() set. While the import runs, "Cancel", Esc and the window's close button wait for
// its answer.
class ImportFromGitDialog : public QDialog {
    Q_OBJECT

public:
    ImportFromGitDialog(ApiClient* client, GitRepository repository, QWidget* parent = nullptr);

    std::optional<ComposeFile> imported() const { return imported_; }
    QString ref() const { return ref_; }
    // The name offered for a file at `path`: its folder, else the repository's name.
    static QString defaultName(const QString& path, const QString& repositoryName);

private:
    QCoro::Task<void> loadRefs();
    QCoro::Task<void> loadPreview();
    QCoro::Task<void> import();
    void clearPreview();
    void showPreview();
    void update();
    void setError(const QString& text);

    ApiClient* client_;
    GitRepository repository_;
    QString ref_;
    std::optional<GitFilePreview> preview_;
    std::optional<ComposeFile> imported_;
    bool busy_ = false;
    QLabel* refFailure_;
    QProgressBar* refsLoading_;
    QComboBox* refs_;
    QLineEdit* path_;
    QPushButton* previewButton_;
    QWidget* previewBox_;
    QVBoxLayout* previewLines_;
    QPlainTextEdit* content_;
    QLineEdit* name_;
    QProgressBar* busyBar_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* import_;
    DialogHold open_;
};
