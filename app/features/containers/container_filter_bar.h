#pragma once
#include "features/containers/container_filter_options.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

// The six filters of the container list; none set means the whole fleet.
struct ContainerFilters {
    std::optional<QString> server;
    std::optional<QString> image;
    std::optional<QString> status;
    std::optional<QString> owner;
    std::optional<QString> environment;
    std::optional<QString> tag;

    enum Field { Server, Image, Status, Owner, Environment, Tag };
    std::optional<QString>& operator[](Field field);
    const std::optional<QString>& operator[](Field field) const;
    // How many of the six are set.
    int activeCount() const;
    bool operator==(const ContainerFilters&) const = default;
};

// The search field, the filter menus, the group-by menu and "Clear filters". In a compact window a
// "Filters" toggle folds the menus away. The bar holds no state of its own: the list screen
// hands it everything in show() and hears the choices.
class ContainerFilterBar final : public QWidget {
    Q_OBJECT

public:
    explicit ContainerFilterBar(QWidget* parent = nullptr);

    void show(const ContainerFilterOptions& options, const ContainerFilters& filters, const QString& groupBy,
        bool hasActiveFilters, bool compact, bool open);

    // Takes the page's search field: in a wide window it leads the row of menus, in a compact one it
    // spans the width above the "Filters" toggle.
    void setSearch(QWidget* search);

    QComboBox* menu(ContainerFilters::Field field) const;
    QComboBox* groupByMenu() const { return groupBy_; }
    QPushButton* toggle() const { return toggle_; }

signals:
    void filterChosen(ContainerFilters::Field field, const std::optional<QString>& value);
    void groupByChosen(const QString& key);
    void clearRequested();
    void toggleRequested();

private:
    struct Menu {
        QWidget* box = nullptr;
        QComboBox* combo = nullptr;
        QList<std::pair<QString, QString>> entries; // label, value (after "All")
    };
    void fill(Menu& menu, const QList<std::pair<QString, QString>>& options, const std::optional<QString>& current);

    Menu menus_[6];
    QWidget* compactSearchSlot_;
    QWidget* wideSearchSlot_;
    QWidget* search_ = nullptr;
    QWidget* row_;
    QPushButton* toggle_;
    QPushButton* rowClear_;
    QWidget* panel_;
    QWidget* groupByBox_;
    QComboBox* groupBy_;
    QPushButton* panelClear_;
};
