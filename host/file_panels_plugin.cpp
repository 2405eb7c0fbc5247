/*
 * Shows QFileDialog open and save panels with open() and awaits their finished signal in a
 * coroutine, so no nested event loop runs. runDialog yields the first chosen path or nothing, and
 * openFile then reads the whole chosen file into a PickedFile.
 */
#include "file_panels_plugin.h"

#include "api/end_waiter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QCoro::Task<std::optional<QString>> runDialog(QFileDialog* dialog)
{
    // If the dialog is destroyed while it is awaited, the guard turns null: there is no result to
    // read and nothing left to delete.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    co_await EndWaiter(dialog, &QFileDialog::finished);
    if (!guard)
        co_return std::nullopt;
    std::optional<QString> chosen;
    // A rejected dialog, or one accepted with no file selected, yields nullopt.
    if (dialog->result() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace

QCoro::Task<std::optional<PickedFile>> FilePanelsPlugin::openFile(QStringList extensions, QString folder)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const auto& e : extensions)
            patterns << QStringLiteral("*.") + e;
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    const auto path = co_await runDialog(dialog);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    // A file that was chosen but cannot be read is an error, not a cancel.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    PickedFile picked;
    picked.name = QFileInfo(*path).fileName();
    picked.folder = QFileInfo(*path).absolutePath();
    // A sequential device has no size to report, so picked.size keeps its default.
    if (!file.isSequential())
        picked.size = file.size();
    picked.bytes = file.readAll();
    co_return picked;
}

QCoro::Task<std::optional<QString>> FilePanelsPlugin::saveFile(QString suggestedName)
{
    auto* dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->selectFile(suggestedName);
    co_return co_await runDialog(dialog);
}
