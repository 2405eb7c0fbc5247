#pragma once
#include "features/governance/window_editor.h"
#include "models/governance.h"
#include "widgets/load_slot.h"
#include "widgets/show_dialog.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QWidget>
#include <memory>
#include <vector>

class ApiClient;
class BusyButton;
class LoadStack;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Changes one environment's policy: the five rules and the maintenance windows, edited on copies and
// sent whole. Accepted when the control plane took it; a refusal stays in the dialog with every edit. While
// the save runs it stays open: "Cancel", Esc and the window's close button wait for the answer.
class PolicyDialog : public QDialog {
    Q_OBJECT

public:
    PolicyDialog(ApiClient* client, EnvironmentPolicy policy, QWidget* parent = nullptr);

    // "Staging policy"
    static QString titleFor(const QString& environment);

    // The policy as it would be sent now.
    EnvironmentPolicy edited() const;
    const std::vector<std::unique_ptr<WindowDraft>>& windows() const { return windows_; }
    bool isSaving() const { return saving_; }
    QString error() const;

private:
    void addEditor(WindowDraft* draft);
    void addWindow();
    void removeWindow(WindowDraft* draft);
    QCoro::Task<void> save();
    void setSaving(bool saving);

    ApiClient* client_;
    EnvironmentPolicy policy_;
    std::vector<std::unique_ptr<WindowDraft>> windows_;
    QCheckBox* requireApproval_;
    QCheckBox* allowSelfApproval_;
    QWidget* selfApprovalRow_;
    QCheckBox* requireChangeRequest_;
    QCheckBox* requireRollbackPlan_;
    QCheckBox* enforceWindow_;
    QVBoxLayout* editors_;
    QLabel* error_;
    QPushButton* cancel_;
    BusyButton* save_;
    bool saving_ = false;
    DialogHold open_;
};

// The environments section: one card per policy with its rules, windows and window status, and for
// administrators an edit button that opens the policy dialog.
class EnvironmentPoliciesView : public QWidget {
    Q_OBJECT

public:
    EnvironmentPoliciesView(ApiClient* client, bool manage, QWidget* parent = nullptr);

    // The status line of a policy that enforces windows; empty when it enforces none.
    static QString statusLine(const EnvironmentPolicy& policy);
    // The chips of a card: its rule labels, or "No restrictions".
    static QStringList chipsOf(const EnvironmentPolicy& policy);

    int loadCount() const { return loadCount_; }
    void refresh();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> edit(EnvironmentPolicy policy);
    void showPolicies(const QList<EnvironmentPolicy>& policies);
    QWidget* card(const EnvironmentPolicy& policy, QWidget* parent);

    ApiClient* client_;
    bool manage_;
    // A reload after an edit replaces the one before it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    int loadCount_ = 0;
    LoadStack* stack_;
    QScrollArea* scroll_;
};
