#pragma once
#include "models/compose.h"
#include "models/deployment.h"
#include "widgets/load_slot.h"

#include <QDialog>
#include <QMap>
#include <optional>

class ApiClient;
class EnvVariableEditor;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// What the deployment set-up gives the deploy: the environment values and the metadata.
struct DeploySetup {
    QMap<QString, QString> env;
    DeploymentMetadata metadata;
};

// "Deployment setup": environment, governance metadata, update strategy, Git options for a Git-linked
// file, and the variables, optionally filled from a saved group. Accepted with a set-up ("Skip" gives
// the empty one); dismissing gives none.
class EnvVarSetupDialog : public QDialog {
    Q_OBJECT

public:
    EnvVarSetupDialog(ApiClient* client, ComposeFile file, QWidget* parent = nullptr);

    // The set-up of the fields as they stand.
    DeploySetup currentSetup() const;
    // What the dialog closed with.
    std::optional<DeploySetup> result() const { return result_; }
    // Makes a new variables editor holding the group's variables.
    void loadGroup(const EnvVarGroup& group);
    EnvVariableEditor* editor() const { return editor_; }
    // The saved-group drop-down; null until groups have loaded.
    QComboBox* groupBox() const { return groupBox_; }
    QComboBox* environmentBox() const { return environment_; }
    QComboBox* strategyBox() const { return strategy_; }
    QLineEdit* changeRequestField() const { return changeRequest_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPlainTextEdit* rollbackPlanField() const { return rollbackPlan_; }
    QCheckBox* autoRollbackBox() const { return autoRollback_; }
    QLineEdit* gitRefField() const { return gitRef_; }
    QCheckBox* autoDeployBox() const { return autoDeploy_; }

private:
    QCoro::Task<void> loadGroups();
    void offerGroups(const QList<EnvVarGroup>& groups);

    ApiClient* client_;
    ComposeFile file_;
    std::optional<DeploySetup> result_;
    // The groups are loaded once, when the dialog opens.
    LoadSlot groupsLoad_{LoadWinner::NewestStarted};
    QList<EnvVarGroup> groups_;
    QComboBox* environment_;
    QLineEdit* changeRequest_;
    QPlainTextEdit* notes_;
    QPlainTextEdit* rollbackPlan_;
    QComboBox* strategy_;
    QCheckBox* autoRollback_;
    QLineEdit* gitRef_ = nullptr;
    QCheckBox* autoDeploy_ = nullptr;
    QWidget* groupRow_;
    QVBoxLayout* groupLayout_;
    QComboBox* groupBox_ = nullptr;
    QVBoxLayout* editorSlot_;
    EnvVariableEditor* editor_;
};
