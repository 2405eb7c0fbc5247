#pragma once
#include "platform/file_panels.h"
#include "platform/secure_store.h"

#include <QString>
#include <memory>

// Where the host registers its platform plug-ins and the application finds
// them. Tests register in-memory doubles the same way.
class PluginRegistry {
public:
    static PluginRegistry& instance();

    static constexpr const char* secureStoreName = "vornick/secure_store";
    static constexpr const char* filePanelsName = "vornick/file_panels";

    void registerSecureStore(std::shared_ptr<SecureStore> store) { secureStore_ = std::move(store); }
    // New panels start afresh in the home folder.
    void registerFilePanels(std::shared_ptr<FilePanels> panels)
    {
        filePanels_ = std::move(panels);
        lastPickedFolder_.clear();
    }

    // Null until the host registered one.
    std::shared_ptr<SecureStore> secureStore() const { return secureStore_; }
    std::shared_ptr<FilePanels> filePanels() const { return filePanels_; }

    // The folder of the file picked last in the open panel during this run; empty before the first.
    QString lastPickedFolder() const { return lastPickedFolder_; }
    void setLastPickedFolder(QString folder) { lastPickedFolder_ = std::move(folder); }

private:
    std::shared_ptr<SecureStore> secureStore_;
    std::shared_ptr<FilePanels> filePanels_;
    QString lastPickedFolder_;
};

// Asks `panels` for one file (limited to `extensions` when any are given), starting in the folder of the
// file picked last in this run, else in the user's home folder.
QCoro::Task<std::optional<PickedFile>> openFileNearLast(std::shared_ptr<FilePanels> panels, QStringList extensions);
