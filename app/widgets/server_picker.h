#pragma once
#include <QCoroTask>
#include <QWidget>
#include <optional>

class ApiClient;
class FieldMessage;
class QComboBox;
class TextField;

// A form's server: "Server: " and the name when the server is given, else a dropdown labelled "Server"
// filled once from the server list (empty while it loads or when it failed), with nothing chosen at first.
class ServerPicker : public QWidget {
    Q_OBJECT

public:
    ServerPicker(ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName,
        QWidget* parent = nullptr);

    // The chosen (or given) server id.
    std::optional<QString> serverId() const;
    // The dropdown, or null when the server was given.
    QComboBox* box() const { return box_; }
    // The message under the dropdown (a check finding no server chosen), or null when the server was given.
    FieldMessage* message() const;
    bool loaded() const { return loaded_; }

    // A label over `field`, in the look of the form's text fields, and its FieldMessage under it.
    static QWidget* labelled(const QString& label, QWidget* field, QWidget* parent);

private:
    QCoro::Task<void> load(ApiClient* client);

    std::optional<QString> given_;
    QComboBox* box_ = nullptr;
    bool loaded_ = false;
};

// The check of a form that needs a server and a name: `message` shows at the server's drop-down when none
// is chosen, else at `name` when it is blank, and that field takes the focus. True when both are there.
bool checkServerAndName(ServerPicker* server, TextField* name, const QString& message);
