#pragma once
#include "models/build_stack_backup.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

class ApiClient;
class LoadStack;
class QVBoxLayout;

// The application catalog for deploying to one server, titled "Deploy to " + the server's name. A
// stack's parameters are asked for in a sheet; once the control plane accepts the deployment the page
// is popped with the new deployment's id (without a result when the answer named none, and when left).
class CatalogScreen : public QWidget {
    Q_OBJECT

public:
    CatalogScreen(ApiClient* client, QString serverId, QString serverName, QWidget* parent = nullptr);

    QString serverId() const { return serverId_; }
    // The chip label of a category: "Web / Apps", "Databases", "AI", "Other"; others unchanged.
    static QString categoryLabel(const QString& category);
    // A description longer than 40 UTF-16 units makes a three-line card.
    static bool isThreeLine(const StackSummary& stack);

private:
    QCoro::Task<void> load();
    QCoro::Task<void> deployStack(StackSummary stack);
    void rebuild();

    ApiClient* client_;
    QString serverId_;
    // Loaded once, when the page opens.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QList<StackSummary> stacks_;
    std::optional<QString> category_;
    LoadStack* body_;
    QWidget* chips_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
};

// The parameters of one stack as a sheet; accepted with values() holding every key's text as typed.
class DeployParamsSheet : public QDialog {
    Q_OBJECT

public:
    explicit DeployParamsSheet(const StackSummary& stack, QWidget* parent = nullptr);
    QMap<QString, QString> values() const { return values_; }

private:
    void submit();

    StackSummary stack_;
    QList<class TextField*> fields_;
    QMap<QString, QString> values_;
};
