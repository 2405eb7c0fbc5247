#pragma once
#include "models/compose.h"
#include "widgets/load_slot.h"

#include <QWidget>
#include <optional>

class ApiClient;
class DenseRowList;
class DenseRowModel;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

// The saved environment-variable groups, filtered by environment chips, with create, edit and delete.
class EnvVarGroupsScreen : public QWidget {
    Q_OBJECT

public:
    explicit EnvVarGroupsScreen(ApiClient* client, QWidget* parent = nullptr);

    void refresh();
    void openCreate();
    void openEdit(const EnvVarGroup& group);
    void deleteGroup(const EnvVarGroup& group);
    DenseRowList* list() const { return list_; }
    // The groups the filter shows, in the order of the reply.
    const QList<EnvVarGroup>& shownGroups() const { return shown_; }
    QAbstractButton* chip(const QString& label) const;
    // A row's dot: production red, staging amber, test blue, anything else the outline colour.
    static QColor environmentColor(const QString& environment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> runEdit(std::optional<EnvVarGroup> group);
    QCoro::Task<void> runDelete(EnvVarGroup group);
    void setFilter(const std::optional<QString>& environment);
    void showGroups();

    ApiClient* client_;
    // A reload after a change replaces the one before it.
    LoadSlot slot_{LoadWinner::NewestStarted};
    QList<EnvVarGroup> groups_;
    QList<EnvVarGroup> shown_;
    std::optional<QString> filter_;
    QStackedWidget* body_;
    QWidget* spinnerPage_;
    QLabel* message_;
    QWidget* listPage_;
    QButtonGroup* chips_;
    QLabel* none_;
    DenseRowModel* model_;
    DenseRowList* list_;
    QPushButton* fab_;
};
