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
    void registerFilePanels(std::shared_ptr<FilePanels> panels) { filePanels_ = std::move(panels); }

    // Null until the host registered one.
    std::shared_ptr<SecureStore> secureStore() const { return secureStore_; }
    std::shared_ptr<FilePanels> filePanels() const { return filePanels_; }

private:
    std::shared_ptr<SecureStore> secureStore_;
    std::shared_ptr<FilePanels> filePanels_;
};
