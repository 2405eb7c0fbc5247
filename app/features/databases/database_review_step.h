#pragma once
#include "models/database.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>

class BusyButton;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The database wizard's last step: the control plane's preview of the request (its summary, the
// credentials and notes, and the generated Compose file), the change request a production policy may
// ask for, and "Deploy database" and "Back".
class DatabaseReviewStep : public QWidget {
    Q_OBJECT

public:
    explicit DatabaseReviewStep(QWidget* parent = nullptr);

    BusyButton* deployButton() const { return deploy_; }
    QPushButton* backButton() const { return back_; }
    // The change request as typed, without surrounding white space.
    QString changeRequest() const;

    // Where the preview stands: not started, running, failed, or answered.
    struct Preview {
        bool started = false;
        bool running = false;
        std::exception_ptr error;
        const DatabasePreview* answer = nullptr;
    };
    // Shows `preview` of `request` for `engine` at `version`; "Deploy database" is offered once the
    // answer is in and no deployment runs.
    void showPreview(const Preview& preview, const DatabaseEngine& engine, const QString& version,
        const DatabaseRequest& request, bool deploying);

signals:
    void deployRequested();
    void backRequested();
    // "Re-check" after a refused preview.
    void recheckRequested();

private:
    void showAnswer(const DatabasePreview& answer, const DatabaseEngine& engine, const QString& version,
        const DatabaseRequest& request);

    QWidget* top_;
    QVBoxLayout* topLayout_;
    QWidget* changeRequestBox_;
    QLineEdit* changeRequest_;
    QWidget* bottom_;
    QVBoxLayout* bottomLayout_;
    BusyButton* deploy_;
    QPushButton* back_;
};

// "Deployment not started": the failure's text and "OK"; ends when it is closed.
QCoro::Task<void> showDeploymentNotStarted(QWidget* context, std::exception_ptr failure);
