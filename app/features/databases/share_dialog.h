#pragma once
#include "models/database.h"
#include "widgets/load_slot.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <chrono>
#include <functional>
#include <optional>

class ApiClient;
class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// Shares one vault credential with other users, each share with an optional expiry, and withdraws
// shares. Finishes when the dialog closes; while a share or its withdrawal runs, "Close", Esc and the
// window's close button wait for its answer.
QCoro::Task<void> showShareDialog(QWidget* context, ApiClient* client, DatabaseCredential credential);

class ShareDialog : public QDialog {
    Q_OBJECT

public:
    ShareDialog(ApiClient* client, DatabaseCredential credential, QWidget* parent = nullptr);

    QComboBox* userPicker() const { return users_; }
    QPushButton* shareButton() const { return share_; }
    QLabel* errorLabel() const { return error_; }
    // The chosen expiry: none for "No expiry".
    std::optional<std::chrono::hours> expiry() const;
    // What the present moment is taken to be (tests fix it).
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

private:
    QCoro::Task<void> loadGrants();
    QCoro::Task<void> loadUsers();
    QCoro::Task<void> share();
    QCoro::Task<void> unshare(SecretGrant grant);
    void showGrants();
    void updateShareButton();
    void setError(const std::optional<QString>& error);
    // A share or a withdrawal starts or ends: the dialog stays open while any runs.
    void beginChange();
    void endChange();

    ApiClient* client_;
    DatabaseCredential credential_;
    std::optional<QList<SecretGrant>> grants_;
    // The newest list of grants wins; a share's own answer makes older lists stale.
    LoadSlot grantsSlot_{LoadWinner::NewestStarted};
    LoadSlot usersSlot_{LoadWinner::NewestStarted};
    bool sharing_ = false;
    std::function<QDateTime()> clock_;
    QVBoxLayout* grantRows_;
    QWidget* grantBox_ = nullptr;
    QProgressBar* grantsProgress_;
    QComboBox* users_;
    QButtonGroup* expiries_;
    QLabel* error_;
    QPushButton* close_;
    QPushButton* share_;
    int changing_ = 0;
    DialogHold open_;
};
