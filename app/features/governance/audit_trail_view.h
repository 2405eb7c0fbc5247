#pragma once
#include "models/governance.h"
#include "widgets/load_slot.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

class ApiClient;
class FilterDropdown;
class FilterSearchField;
class ProgressSpinner;
class QLabel;
class QListView;

// The audit events loaded so far, in the order received; a page is appended as inserted rows.
class AuditEventModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1, EntityTypeRole, IdRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(const QList<AuditEvent>& page);
    void clear();
    const QList<AuditEvent>& events() const { return events_; }

    // The title: the summary, or the action when there is none.
    static QString titleOf(const AuditEvent& event);
    // The action, the actor and the time, joined with " • ".
    static QString subtitleOf(const AuditEvent& event);
    // The icon of an entity type; any type not listed has the history clock.
    static QString iconFor(const QString& entityType);

private:
    QList<AuditEvent> events_;
};

// One compact audit row: the type's 20-pixel icon, the title and the subtitle, elided.
class AuditEventDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit AuditEventDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QPixmap& iconPixmap(const QString& name, qreal dpr) const;

    QFont titleFont_;
    QFont subtitleFont_;
    QColor titleColor_;
    QColor subtitleColor_;
    QColor iconColor_;
    int rowHeight_;
    mutable QHash<QString, QPixmap> icons_;
};

// The audit trail: a search and a type filter over the control plane's audit events, loaded in pages
// of 100 as the list nears its end. A reload supersedes a page still in flight: that page's answer is
// dropped when it comes, and the first page of the new query is asked for at once.
class AuditTrailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int pageSize = 100;
    // How close to the end of the list scrolling asks for the next page.
    static constexpr int loadAheadPx = 300;

    explicit AuditTrailView(ApiClient* client, QWidget* parent = nullptr);

    AuditEventModel* model() const { return model_; }
    QListView* list() const { return list_; }
    FilterSearchField* searchField() const { return search_; }
    FilterDropdown* typeFilter() const { return filter_; }
    bool isLoading() const { return loading_; }
    bool reachedEnd() const { return end_; }
    std::optional<QString> error() const { return error_; }

    // Empties the list and loads the first page of the current query.
    QCoro::Task<void> reload();
    // Loads the next page unless one is loading or the end was reached.
    QCoro::Task<void> loadMore();

private:
    void startReload();
    // Loads the next page when the list is scrolled near its end. After a failed page only the
    // user's scroll asks again: the list moving because its own footer or error line came or went
    // would retry at once, hide the failure before it is read and keep hitting a failing store.
    void nearEndCheck();
    void showState();

    ApiClient* client_;
    AuditEventModel* model_;
    FilterSearchField* search_;
    FilterDropdown* filter_;
    std::optional<QString> entityType_;
    QLabel* errorLabel_;
    QListView* list_;
    ProgressSpinner* spinner_;
    QWidget* footer_;
    bool loading_ = false;
    bool end_ = false;
    std::optional<QString> error_;
    // Set while the scroll bar pulls its value into a shrunken range (a layout change, not a scroll).
    bool rebounding_ = false;
    // Raised by every reload; a page answered for an older query applies nothing.
    // One page of the current query loads at a time; a new query makes the page in flight stale.
    LoadSlot pages_{LoadWinner::NewestStarted};
};
