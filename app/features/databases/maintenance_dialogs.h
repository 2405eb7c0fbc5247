#pragma once
// The dialogs of the database maintenance actions: version and resources, and the choice of a backup.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The texts of the "Change … configuration" form as typed; nothing when it was not applied.
struct ResourceEntries {
    QString version;
    QString memoryMb;
    QString cpus;
    QString storageGb;
};
// `withVersion` shows the image version field (Postgres); the entries start as `initial`.
QCoro::Task<std::optional<ResourceEntries>> showConfigureDialog(
    QWidget* context, QString engineName, bool withVersion, ResourceEntries initial);

// A list of options under a title; completes with the index chosen, nothing when dismissed.
QCoro::Task<std::optional<int>> chooseOption(QWidget* context, QString title, QStringList options);
