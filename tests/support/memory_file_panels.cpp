#include "memory_file_panels.h"

#include <stdexcept>

QCoro::Task<std::optional<PickedFile>> MemoryFilePanels::openFile(QStringList extensions, QString folder)
{
    asked.append(extensions);
    folders.append(folder);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    // co_return would move from a member: hand out a copy, so the answer stays for the next open.
    std::optional<PickedFile> answer = next;
    co_return answer;
}

QCoro::Task<std::optional<QString>> MemoryFilePanels::saveFile(QString suggestedName)
{
    suggested.append(suggestedName);
    if (!saveFailure.isEmpty())
        throw std::runtime_error(saveFailure.toStdString());
    std::optional<QString> answer = savePath;
    co_return answer;
}
