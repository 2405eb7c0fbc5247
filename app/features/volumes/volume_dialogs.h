#pragma once
#include "models/network_volume.h"
#include "widgets/form_dialog.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <optional>

class ApiClient;
class BusyButton;
class QLabel;
class SelectableText;
class QLineEdit;
class QPushButton;
class ServerPicker;
class TextField;

// Creates a named volume on one server, with the server's default driver unless one is typed.
class CreateVolumeDialog : public FormDialog {
    Q_OBJECT

public:
    CreateVolumeDialog(ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName,
        QWidget* parent = nullptr);

    ServerPicker* picker() const { return picker_; }
    TextField* nameField() const { return name_; }
    TextField* driverField() const { return driver_; }

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    ServerPicker* picker_;
    TextField* name_;
    TextField* driver_;
};

// Deletes a volume once its name is typed exactly; after a refusal that says the volume is in use it
// offers "Force delete", which needs no typed name and sends the removal forced. While the removal runs,
// "Cancel", Esc and the window's close button wait for its answer.
class VolumeDeleteDialog : public QDialog {
    Q_OBJECT

public:
    VolumeDeleteDialog(ApiClient* client, VolumeSummary volume, QWidget* parent = nullptr);

    QLineEdit* confirmEdit() const { return confirm_; }
    QPushButton* actionButton() const;
    bool forceOffered() const { return forceOffered_; }
    bool isBusy() const { return busy_; }
    QString errorText() const;

private:
    QCoro::Task<void> submit();
    void refresh();

    ApiClient* client_;
    VolumeSummary volume_;
    QLineEdit* confirm_;
    SelectableText* error_;
    QLabel* warning_;
    QPushButton* cancel_;
    BusyButton* action_;
    bool busy_ = false;
    bool forceOffered_ = false;
    DialogHold open_;
};

// Each completes with true when it created or deleted the volume.
QCoro::Task<bool> showCreateVolumeDialog(
    QWidget* parent, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName);
QCoro::Task<bool> showVolumeDeleteDialog(QWidget* parent, ApiClient* client, VolumeSummary volume);
