#include "memory_file_panels.h"

#include <stdexcept>

QCoro::Task<std::optional<PickedFile>> MemoryFilePanels::openFile(QStringList extensions)
{
    asked.append(extensions);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    co_return next;
}

QCoro::Task<std::optional<QString>> MemoryFilePanels::saveFile(QString suggestedName)
{
    suggested.append(suggestedName);
    if (!saveFailure.isEmpty())
        throw std::runtime_error(saveFailure.toStdString());
    co_return savePath;
}
