#pragma once
#include "models/image.h"
#include "widgets/load_slot.h"

#include <QCoroTask>
#include <QWidget>

class ApiClient;
class QStackedWidget;
class QVBoxLayout;
class WideFloatingButton;

// The private registries the control plane knows, for administrators: add one with its credentials,
// remove one. The pull sheet offers them for search, tags and pulls. A stored password is never read
// back. The list reloads after each successful add or remove; the newest load is shown.
class RegistriesScreen : public QWidget {
    Q_OBJECT

public:
    explicit RegistriesScreen(ApiClient* client, QWidget* parent = nullptr);

    WideFloatingButton* addButton() const { return add_; }
    bool isLoading() const { return slot_.busy(); }
    void refresh();

private:
    QCoro::Task<void> load();
    void showContent(QWidget* content);
    QCoro::Task<void> addRegistry();
    QCoro::Task<void> deleteRegistry(Registry registry);

    ApiClient* client_;
    LoadSlot slot_;
    QStackedWidget* area_;
    QWidget* loading_;
    QWidget* content_ = nullptr;
    WideFloatingButton* add_;
};
