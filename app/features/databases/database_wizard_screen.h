#pragma once
#include "models/database.h"
#include "models/server.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QMetaType>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class BusyButton;
class DatabaseReviewStep;
class QCheckBox;
class ToggleSwitch;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SegmentedButtons;
class Stepper;
class TextField;

Q_DECLARE_METATYPE(DatabaseInstance)

// Turns one catalogue engine into a managed database (or prepares a clone of an instance from one of
// its backups) in steps: Basics, Resources & access, Backups (persistent engines only), then a review
// of the control plane's preview and the deployment. Pops with the created DatabaseInstance.
class DatabaseWizardScreen : public QWidget {
    Q_OBJECT

public:
    DatabaseWizardScreen(ApiClient* client, DatabaseEngine engine, std::optional<DatabaseInstance> cloneSource = {},
        std::optional<QString> cloneBackupId = {}, QWidget* parent = nullptr);

    const DatabaseEngine& engine() const { return engine_; }
    Stepper* stepper() const { return stepper_; }
    int lastStep() const { return engine_.persistent ? 3 : 2; }
    // The request the fields make now, as the preview and the creation send it.
    DatabaseRequest request() const;
    QString profile() const { return profile_; }
    std::optional<QString> edition() const { return edition_; }
    QString backupCron() const { return cron_; }
    bool isDeploying() const { return deploying_; }
    BusyButton* deployButton() const;
    QComboBox* serverPicker() const { return server_; }
    QComboBox* versionPicker() const { return version_; }
    QComboBox* editionPicker() const { return editionBox_; }
    QComboBox* schedulePicker() const { return cronBox_; }

    // What "Continue" runs.
    void continueStep();
    void goToStep(int index);
    void setProfile(const QString& profile);

private:
    QWidget* buildBasics();
    QWidget* buildResources();
    QWidget* buildBackups();
    QWidget* stepButtons(QWidget* parent);
    bool validateStep(int step);
    QCoro::Task<void> loadServers();
    void fillServers();
    void startPreview();
    QCoro::Task<void> preview();
    void showReview();
    QCoro::Task<void> deploy();
    void updateAccessNotes();

    ApiClient* client_;
    DatabaseEngine engine_;
    std::optional<DatabaseInstance> cloneSource_;
    std::optional<QString> cloneBackupId_;

    QString version_text_;
    QString profile_ = QStringLiteral("development");
    std::optional<QString> edition_;
    QString access_ = QStringLiteral("local");
    QString cron_;
    std::optional<QString> serverId_;
    std::optional<QList<Server>> servers_;
    bool serversFailed_ = false;
    bool deploying_ = false;

    LoadSlot serversSlot_{LoadWinner::NewestStarted};
    // A re-check replaces the preview on its way.
    LoadSlot previewSlot_{LoadWinner::NewestStarted};
    bool previewStarted_ = false;
    std::optional<DatabasePreview> preview_;
    std::exception_ptr previewError_;

    Stepper* stepper_;
    QComboBox* version_;
    QLabel* versionError_;
    TextField* name_;
    QComboBox* server_;
    QLabel* serverHelper_;
    QLabel* serverError_;
    TextField* databaseName_ = nullptr;
    TextField* username_ = nullptr;
    SegmentedButtons* profileSwitch_;
    QLabel* profileNote_;
    QComboBox* editionBox_ = nullptr;
    QCheckBox* license_ = nullptr;
    TextField* port_;
    SegmentedButtons* accessSwitch_;
    QLabel* accessNote_;
    QWidget* noAuthBanner_ = nullptr;
    TextField* memory_;
    TextField* cpus_;
    TextField* storage_ = nullptr;
    ToggleSwitch* highAvailability_ = nullptr;
    QComboBox* cronBox_ = nullptr;
    ToggleSwitch* consistent_ = nullptr;
    TextField* retentionDays_ = nullptr;
    TextField* retentionCount_ = nullptr;
    DatabaseReviewStep* review_;
};
