#pragma once
#include "features/containers/container_view.h"
#include "widgets/keyed_rows.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

// The containers of the list as a tree: with grouping, the groups are the top-level rows (keyed
// "group:" + name) and their containers the children; without it the containers are the top-level
// rows. Container rows are keyed by selection key. A new answer is applied as a diff: equal rows
// stay untouched, changed ones emit dataChanged, new and gone ones are inserted and removed in
// place, so selection, current row, scroll position and collapsed groups survive a poll.
class ContainerTableModel final : public QAbstractItemModel {
    Q_OBJECT

public:
    // The container model behind a delegate's index, or null for another model.
    static const ContainerTableModel* of(const QModelIndex& index)
    {
        return qobject_cast<const ContainerTableModel*>(index.model());
    }

    enum Column { Select, Name, Status, Image, Server, Ports, ContainerId, Actions, ColumnCount };
    enum Role {
        SortRole = Qt::UserRole + 1, // the value sorted and filtered on
        RecordRole,                  // the whole FleetContainer
        KeyRole,                     // "group:" + name, or the selection key
        IsGroupRole,
    };

    struct Row {
        QString key;
        FleetContainer container;
        ContainerView view;
        QStringList ports; // tablePortTexts
    };
    struct Group {
        QString name;
        QList<std::shared_ptr<Row>> rows;
        int running = 0; // rows whose view reads "Running"
        int row = 0;     // its row among the groups
    };
    using ViewFunction = std::function<ContainerView(const FleetContainer&)>;
    using RowPtr = std::shared_ptr<Row>;

    // What the model shows, captured cheaply (the row lists are shared, rows never change in place),
    // for preparing the next answer on another thread.
    struct Snapshot {
        quint64 revision = 0;
        bool grouped = false;
        QStringList order; // the groups' names as shown
        QHash<QString, QList<RowPtr>> rowsByGroup;
    };
    struct PreparedGroup {
        QString name;
        QList<RowPtr> rows;    // a row equal to the shown one is the shown one
        keyed_rows::Plan plan; // from the snapshot's rows of this group to `rows`
        int running = 0;       // rows whose view reads "Running"
    };
    // An answer ready to apply: built off the UI thread, applied on it as a diff.
    struct Prepared {
        quint64 revision = 0;
        bool grouped = false;
        QList<PreparedGroup> groups;
    };

    explicit ContainerTableModel(QObject* parent = nullptr);
    ~ContainerTableModel() override;

    // Shows `groups` (already in display order). A single group named "" means no grouping: its
    // containers become top-level rows. Switching between grouped and not resets the model.
    void setGroups(const QList<ContainerGroup>& groups, const ViewFunction& view);
    // setGroups in two steps: prepare() is thread-safe and does the grouping's rows, views and the
    // comparison with the snapshot; apply() emits the changes, comparing rows by identity alone. An
    // answer prepared against an older snapshot is still applied correctly, comparing rows by value.
    // Rows the model lets go of are freed on the thread pool. A snapshot still held when its answer is
    // applied makes the model copy its row lists on the UI thread: the job lets go of it first.
    Snapshot snapshot() const;
    // Changes with every change of the rows shown.
    quint64 revision() const { return revision_; }
    static Prepared prepare(const QList<ContainerGroup>& groups, const ViewFunction& view, const Snapshot& snapshot);
    void apply(Prepared prepared);
    // Recomputes every row's view (the server list changed); rows whose view changed emit dataChanged.
    void refreshViews(const ViewFunction& view);
    // refreshViews in two steps, the views judged on the thread pool: the shown rows again, a row
    // whose view changed replaced by a copy with the new view.
    static Prepared prepareViews(const ViewFunction& view, const Snapshot& snapshot);
    void setSelectedKeys(const QSet<QString>& keys);
    const QSet<QString>& selectedKeys() const { return selected_; }
    // How selected a row looks, 0 to 1: a change of selection fades over 200 ms.
    qreal selectionAmount(const QString& key) const;
    // Whether a fade is still running (forgets finished ones).
    bool fading() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    bool isGrouped() const { return grouped_; }
    // The row of a container index, or null for a group row.
    const Row* rowAt(const QModelIndex& index) const;
    // The group of a group row, or null.
    const Group* groupAt(const QModelIndex& index) const;
    int groupCount() const { return int(groups_.size()); }
    const Group& group(int i) const { return *groups_[std::size_t(i)]; }
    // The containers of every group, group after group (a container in two groups counts twice).
    QList<FleetContainer> allContainers() const;
    int containerCount() const;
    // Unchecked when none (or nothing) is selected, checked when all are, partially otherwise.
    Qt::CheckState selectionState(const QList<std::shared_ptr<Row>>& rows) const;
    Qt::CheckState overallSelectionState() const;
    // "Running" when all run, "r/n running" when some do, else "Not running".
    static StatusResult groupStatus(const Group& group);
    QModelIndex groupIndex(const QString& name) const;
    // The row of a container; with grouping in the named group, or the first group that holds it.
    QModelIndex containerIndex(const QString& key, const QString& groupName = {}) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A selection fade began; views repaint until fading() turns false.
    void fadeStarted();

private:
    static RowPtr makeRow(const FleetContainer& c, ContainerView view);
    QModelIndex parentOf(const Group& g) const;
    // Whether any row changed. Rows the group lets go of are added to `spent`.
    bool diffRows(Group& g, PreparedGroup fresh, bool exact, QList<QList<RowPtr>>& spent);
    static int countRunning(const QList<RowPtr>& rows);
    void renumberGroups();

    std::vector<std::unique_ptr<Group>> groups_;
    bool grouped_ = false;
    bool readOnly_ = false;
    QSet<QString> selected_;
    quint64 revision_ = 0;
    mutable QHash<QString, qint64> fadeStart_; // key → when its selection changed (ms since epoch)
};
