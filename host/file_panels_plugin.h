#pragma once
#include "platform/file_panels.h"

// Open and save panels on QFileDialog, shown without a nested event loop.
class FilePanelsPlugin : public FilePanels {
public:
    QCoro::Task<std::optional<PickedFile>> openFile(QStringList extensions, QString folder) override;
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) override;
};
