#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class FlowLayout;
class QPushButton;

// The servers a list page has seen in its answers: first-seen order, never shrinks, the latest name wins.
class KnownServers {
public:
    void record(const QString& id, const QString& name);
    QString nameOf(const QString& id) const;
    bool contains(const QString& id) const { return index_.contains(id); }
    // (id, name) in the order the servers were first seen.
    const QList<QPair<QString, QString>>& entries() const { return entries_; }

private:
    QList<QPair<QString, QString>> entries_;
    QHash<QString, qsizetype> index_;
};

// "All servers" and one chip per known server, wrapping with 8 between chips and lines. Pressing a chip
// reports it (none for "All servers"), also when it is the chosen one: the page reloads either way.
// Widgets added with addTrailing stay after the chips.
class ServerChipRow : public QWidget {
    Q_OBJECT

public:
    explicit ServerChipRow(std::function<void(std::optional<QString> serverId)> onChosen, QWidget* parent = nullptr);

    void setServers(const KnownServers& servers, const std::optional<QString>& selected);
    void addTrailing(QWidget* widget);
    // The chip labelled `label`, or null.
    QPushButton* chip(const QString& label) const;
    QList<QPushButton*> chips() const { return chips_; }

private:
    std::function<void(std::optional<QString>)> onChosen_;
    FlowLayout* flow_;
    QList<QPushButton*> chips_;
    QList<QWidget*> trailing_;
    QList<QPair<QString, QString>> shownServers_; // what the chips show
    std::optional<QString> shownSelected_;
};
