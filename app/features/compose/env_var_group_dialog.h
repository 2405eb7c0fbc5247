#pragma once
#include "models/compose.h"
#include "widgets/form_dialog.h"

#include <optional>

class ApiClient;
class EnvVariableEditor;
class QComboBox;
class TextField;

// Creates a variable group (no group) or changes one; accepted once the control plane stored it.
class EnvVarGroupDialog : public FormDialog {
    Q_OBJECT

public:
    EnvVarGroupDialog(ApiClient* client, std::optional<EnvVarGroup> group, QWidget* parent = nullptr);

    TextField* nameField() const { return name_; }
    QComboBox* environmentBox() const { return environment_; }
    EnvVariableEditor* editor() const { return editor_; }

protected:
    bool validate() override;
    QCoro::Task<Reply> request() override;

private:
    ApiClient* client_;
    std::optional<EnvVarGroup> group_;
    TextField* name_;
    QComboBox* environment_;
    EnvVariableEditor* editor_;
};
