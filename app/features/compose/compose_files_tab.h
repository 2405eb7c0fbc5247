#pragma once
#include "models/compose.h"
#include "widgets/load_slot.h"

#include <QWidget>

class ApiClient;
class DenseRowList;
class DenseRowModel;
class QMenu;
class QStackedWidget;

// The Compose files stored on the control plane, with new, edit, deploy, Git sync, version history,
// clone, export and delete. Every change is made on the control plane and followed by a reload.
class ComposeFilesTab : public QWidget {
    Q_OBJECT

public:
    ComposeFilesTab(ApiClient* client, bool manage, QWidget* parent = nullptr);

    void refresh();
    void openCreate();
    void openEdit(const ComposeFile& file);
    void openHistory(const ComposeFile& file);
    void syncFromGit(const ComposeFile& file);
    void cloneFile(const ComposeFile& file);
    void exportFile(const ComposeFile& file);
    void deleteFile(const ComposeFile& file);
    void deploy(const ComposeFile& file);

    DenseRowList* list() const { return list_; }
    const QList<ComposeFile>& files() const { return files_; }
    // The "More" menu of a file, built but not shown; its actions carry their value as data.
    QMenu* moreMenu(const ComposeFile& file);
    // The row's second line for a Git-linked file ("Git: path @ ref (commit)"), empty otherwise.
    static QString gitLine(const ComposeFile& file);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> push(QWidget* page);
    QCoro::Task<void> runSync(ComposeFile file);
    QCoro::Task<void> runClone(ComposeFile file);
    QCoro::Task<void> runExport(ComposeFile file);
    QCoro::Task<void> runDelete(ComposeFile file);
    void showFiles();
    void showFailure(std::exception_ptr failure);
    void choose(const ComposeFile& file, const QString& value);

    ApiClient* client_;
    bool manage_;
    // A reload after a change replaces the one before it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QList<ComposeFile> files_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* message_ = nullptr;
    DenseRowModel* model_;
    DenseRowList* list_;
};
