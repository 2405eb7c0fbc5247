#pragma once
#include "models/database.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

class ApiClient;
class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;
class TextField;
class ToggleSwitch;

// "Backup policy": schedule, consistent snapshots and retention of one database, saved in one request.
// It stays open with the user's entries when the save fails, and closes (accepted) once it succeeded. While
// the save runs, "Cancel", Esc and the window's close button wait for the answer.
class BackupPolicyDialog : public QDialog {
    Q_OBJECT

public:
    BackupPolicyDialog(ApiClient* client, DatabaseInstance instance, QWidget* parent = nullptr);

    QString cron() const { return cron_; }
    QComboBox* scheduleBox() const { return schedule_; }
    QAbstractButton* consistentBox() const;
    TextField* daysField() const { return days_; }
    TextField* countField() const { return count_; }
    QPushButton* saveButton() const { return save_; }
    QString errorText() const;

private:
    void fillSchedules();
    QCoro::Task<void> save();
    void setSaving(bool saving);

    ApiClient* client_;
    DatabaseInstance instance_;
    QString cron_;
    QComboBox* schedule_;
    ToggleSwitch* consistent_;
    TextField* days_;
    TextField* count_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* save_;
    bool saving_ = false;
    DialogHold open_;
};

// Opens the policy dialog; true after a successful save, false when cancelled or dismissed.
QCoro::Task<bool> showBackupPolicyDialog(QWidget* context, ApiClient* client, DatabaseInstance instance);
