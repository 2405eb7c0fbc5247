#pragma once
// The catalog's engines and the "My databases" instances as models, with the delegates that paint
// an engine card and an instance tile.
#include "models/database.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

// The engine catalogue in the order listed.
class EngineListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { NameRole = Qt::UserRole + 1, CategoryRole, IndexRole };
    using QAbstractListModel::QAbstractListModel;

    void setEngines(QList<DatabaseEngine> engines);
    const QList<DatabaseEngine>& engines() const { return engines_; }
    const DatabaseEngine& engine(int row) const { return engines_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<DatabaseEngine> engines_;
};

// Engines of the chosen category (none: all) whose name or description holds the search text.
class EngineFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSearch(const QString& text);
    void setCategory(const std::optional<QString>& category);
    std::optional<QString> category() const { return category_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString search_;
    std::optional<QString> category_;
};

// The managed instances keyed by id; a new list is applied as a diff, so an unchanged answer
// changes nothing on screen.
class InstanceListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, StatusRole, SubtitleRole };
    using QAbstractListModel::QAbstractListModel;

    void apply(const QList<DatabaseInstance>& instances);
    const QList<DatabaseInstance>& instances() const { return instances_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The tile's second line: engine and version, server, address, production, scheduled backups.
    static QString subtitle(const DatabaseInstance& instance);

private:
    QList<DatabaseInstance> instances_;
};

// Paints an engine card: avatar, name, category and first version, description, badges.
class EngineCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    EngineCardDelegate(const EngineListModel* model, QObject* parent);

    void setCardWidth(int width) { cardWidth_ = width; }
    int cardWidth() const { return cardWidth_; }
    // Cards that react to taps light up under the pointer.
    void setInteractive(bool interactive) { interactive_ = interactive; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct Badge {
        QString icon;
        QString label;
        bool warning;
        bool operator==(const Badge&) const = default;
    };
    // The badges an engine card shows, in order.
    static QList<Badge> badges(const DatabaseEngine& engine);
    // The card's line under the name: the category's label and the first version's label.
    static QString subtitle(const DatabaseEngine& engine);

private:
    const EngineListModel* model_;
    int cardWidth_ = 320;
    bool interactive_ = false;
};

// Paints an instance tile: avatar, name with the status pill, the subtitle and a chevron.
class InstanceTileDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    InstanceTileDelegate(const InstanceListModel* model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const InstanceListModel* model_;
};

// The engine grid: as many columns as fit with cards at most 420 wide, 12 apart.
class EngineGridView final : public QListView {
    Q_OBJECT

public:
    EngineGridView(EngineCardDelegate* delegate, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitCards();
    EngineCardDelegate* delegate_;
};
