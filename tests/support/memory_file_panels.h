#pragma once
// The host's open and save panels as a test double.
#include "platform/file_panels.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class MemoryFilePanels : public FilePanels {
public:
    // The open panel answers `next` (none: cancelled), or fails with `failure` when it is set.
    std::optional<PickedFile> next;
    QString failure;
    QList<QStringList> asked; // the extensions of every open
    QStringList folders;      // the folder every open started in

    // The save panel answers `savePath` (none: cancelled), or fails with `saveFailure` when it is set.
    std::optional<QString> savePath;
    QString saveFailure;
    QStringList suggested; // the suggested name of every save

    QCoro::Task<std::optional<PickedFile>> openFile(QStringList extensions, QString folder) override;
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) override;
};
