#pragma once
#include "models/build_stack_backup.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class ApiClient;
class BusyButton;
class QTimer;
class QVBoxLayout;

// The backups of one deployment: lists them, starts one on "Backup now", restores a completed one
// after asking, and polls every 3 s while one is unfinished. Pops with true after a restore started.
class BackupsScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 3000;

    BackupsScreen(ApiClient* client, QString deploymentId, QWidget* parent = nullptr);

    // "1.0 MB" from 1,048,576 bytes up, else whole kilobytes; nothing for an unknown size.
    static QString formatSize(std::optional<qint64> bytes);

    const QList<Backup>& backups() const { return backups_; }
    bool isPolling() const;
    QTimer* pollTimer() const { return poll_; }

    QCoro::Task<void> refresh();

private:
    void syncPolling();
    QCoro::Task<void> createBackup();
    QCoro::Task<void> restore(Backup backup);
    void redraw();

    ApiClient* client_;
    QString deploymentId_;
    QList<Backup> backups_;
    bool loading_ = true;
    std::optional<QString> loadError_;
    bool busy_ = false;
    // Polls may overlap: an older request's answer never replaces a newer one's, and an awaited
    // refresh is not dropped because a poll started after it.
    LoadSlot slot_{LoadWinner::NewerThanShown};
    QTimer* poll_;
    QVBoxLayout* list_;
    QString shown_; // what the list shows, to leave an unchanged answer alone
    BusyButton* backupNow_;
};
