#pragma once
#include "features/containers/container_limit_input.h"
#include "models/container.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiClient;
class BusyButton;
class FieldChecks;
class QCheckBox;
class QComboBox;
class QLabel;
class SelectableText;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextField;

// The restart policy names and their labels, in the selector's order.
const QList<std::pair<QString, QString>>& restartPolicyLabels();

// One published-port row of the configuration form: container port, host port and protocol, the
// host-port warning (amber) and the row's own refusal (red).
class ContainerPortRow : public QWidget {
    Q_OBJECT

public:
    ContainerPortRow(const ContainerPortSpec& opening, QWidget* parent = nullptr);

    QLineEdit* containerPort() const { return containerPort_; }
    QLineEdit* hostPort() const { return hostPort_; }
    QComboBox* protocolBox() const { return protocol_; }
    QString protocol() const;
    QToolButton* removeButton() const { return remove_; }
    std::optional<QString> warning() const;
    void setWarning(const std::optional<QString>& text);
    void setError(const std::optional<QString>& text);
    std::optional<QString> error() const;
    // Each host-port check takes a ticket; only the latest check's answer is kept.
    quint64 nextCheck() { return ++checks_; }
    bool isLatestCheck(quint64 ticket) const { return ticket == checks_; }

private:
    QLineEdit* containerPort_;
    QLineEdit* hostPort_;
    QComboBox* protocol_;
    QToolButton* remove_;
    QLabel* warning_;
    QLabel* error_;
    quint64 checks_ = 0;
};

// The one form that describes a container to create or recreate: image, name, command, environment,
// ports, named volumes, restart policy and limits. It fills a bottom sheet; its host sets the busy flag,
// the error text and the server, and receives the finished configuration through onSubmit. The form
// sends nothing itself but the host-port check, made when a host-port field loses focus.
class ContainerConfigForm : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString submitLabel;
        std::optional<ContainerConfig> initial;    // absent: everything blank, policy "no"
        QWidget* header = nullptr;                 // shown under the heading
        std::optional<QString> serverId;           // the server the host-port check asks
        std::optional<QString> currentContainerId; // its own host ports are no conflict
    };

    ContainerConfigForm(ApiClient* client, Options options, QWidget* parent = nullptr);
    ~ContainerConfigForm() override;

    std::function<void(const ContainerConfig&)> onSubmit;
    std::function<void()> onCancel;
    // The host's checks of the fields it put in the header, run with the form's own (a submit needs all
    // of them to pass).
    std::function<void(FieldChecks&)> checkHeader;

    void setBusy(bool busy);
    void setError(const std::optional<QString>& error);
    void setServerId(const std::optional<QString>& serverId);

    // Checks the fields and builds the configuration; none when a field is refused (its message shows).
    std::optional<ContainerConfig> configuration();
    // Presses the submit button's action.
    void submit();

    QList<ContainerPortRow*> portRows() const;
    void addPortRow(const ContainerPortSpec& spec = {});
    void addEnvRow(const QString& key = {}, const QString& value = {});
    void addVolumeRow(const ContainerVolumeSpec& spec = {});
    QString errorText() const;
    // As tall as the whole form, so that a sheet opens as high as its window allows.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct EnvRow {
        QWidget* row;
        QLineEdit* key;
        QLineEdit* value;
    };
    struct VolumeRow {
        QWidget* row;
        QLineEdit* name;
        QLineEdit* target;
        QCheckBox* readOnly;
    };

    QWidget* section(const QString& title, QVBoxLayout** rows, std::function<void()> add);
    QCoro::Task<void> checkConflict(QPointer<ContainerPortRow> row);
    void setPolicy(const QString& policy);

    ApiClient* client_;
    QWidget* page_ = nullptr;
    std::optional<QString> serverId_;
    std::optional<QString> currentContainerId_;
    QString restartPolicy_ = QStringLiteral("no");
    // Cleared when the form goes, before its children: a running check must not touch them then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    TextField* image_;
    TextField* name_;
    TextField* command_;
    QComboBox* policy_;
    TextField* maxRetry_;
    std::unique_ptr<ContainerLimitInput> maxRetryInput_;
    std::unique_ptr<ContainerLimitInput> cpu_;
    std::unique_ptr<ContainerLimitInput> memLimit_;
    std::unique_ptr<ContainerLimitInput> memReservation_;
    std::unique_ptr<ContainerLimitInput> pids_;
    QVBoxLayout* envRows_ = nullptr;
    QVBoxLayout* portRows_ = nullptr;
    QVBoxLayout* volumeRows_ = nullptr;
    QList<EnvRow> env_;
    QList<ContainerPortRow*> ports_;
    QList<VolumeRow> volumes_;
    SelectableText* error_;
    QPushButton* cancel_;
    BusyButton* submit_;
};
