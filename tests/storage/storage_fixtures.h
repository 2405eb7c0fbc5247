/*
 * Builds FakeJson records for networks and volumes, plus the success and failure bodies of
 * operations, for tests that drive the fake control plane. The remaining helpers find a row's
 * painted action by key and click the centre of its rectangle, list a row's action keys, find a
 * visible dialog, read the current snack bar's text, and delete open dialogs between tests.
 */
#pragma once
// JSON of networks and volumes, and helpers to reach the table frame's painted actions.
#include "fake_control_plane.h"
#include "widgets/snack_bar.h"
#include "widgets/table_frame.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace storage {

inline FakeJson network(const std::string& serverId, const std::string& serverName, const std::string& id,
    const std::string& name, FakeJson containerIds = FakeJson::array(), bool internal = false)
{
    return {{"serverId", serverId}, {"serverName", serverName}, {"id", id}, {"name", name}, {"driver", "bridge"},
        {"scope", "local"}, {"internal", internal}, {"containerIds", std::move(containerIds)}};
}

// A nullopt orphaned leaves the key out entirely. The mountpoint follows from the name, and
// sizeBytes and createdUnix are fixed.
inline FakeJson volume(const std::string& serverId, const std::string& serverName, const std::string& name,
    std::optional<bool> orphaned = true, FakeJson inUseBy = FakeJson::array())
{
    FakeJson o{{"serverId", serverId}, {"serverName", serverName}, {"name", name}, {"driver", "local"},
        {"mountpoint", "/var/lib/docker/volumes/" + name + "/_data"}, {"sizeBytes", 2048},
        {"inUseBy", std::move(inUseBy)}, {"createdUnix", 1714564800}};
    if (orphaned)
        o["orphaned"] = *orphaned;
    return o;
}

inline FakeJson opOk()
{
    return {{"success", true}};
}

inline FakeJson opFail(const std::string& error)
{
    return {{"success", false}, {"error", error}};
}

// Clicks the painted action `key` of the row at `index`.
inline bool clickAction(TableFrame* table, const QModelIndex& index, const QString& key)
{
    // Actions are read from the action column of the same row. Their position in that list is the
    // index actionRect expects. Returns false without clicking when no action has the key.
    const QList<TableAction> actions
        = index.siblingAtColumn(table->actionColumn()).data(TableRoles::Actions).value<QList<TableAction>>();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions[i].key != key)
            continue;
        const QRect box = table->actionRect(index, i);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
        return true;
    }
    return false;
}

inline QStringList actionKeys(TableFrame* table, const QModelIndex& index)
{
    QStringList keys;
    for (const TableAction& a :
        index.siblingAtColumn(table->actionColumn()).data(TableRoles::Actions).value<QList<TableAction>>())
        keys.append(a.key);
    return keys;
}

// The visible dialog of type D, if any.
template <typename D = QDialog> D* shownDialog()
{
    // Top-level widgets are searched first, then every widget, so a dialog shown inside another
    // window is found too. The first visible match wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

inline QString snackText(QWidget* anchor)
{
    SnackBar* bar = SnackBar::current(anchor);
    // Gives an empty string when no snack bar is showing.
    return bar ? bar->text() : QString();
}

inline void closeDialogs()
{
    // Dialogs are deleted outright rather than closed, so none is left over for shownDialog to
    // find in a later test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            delete w;
}

} // namespace storage
