#pragma once
#include "models/server.h"
#include "widgets/status_tone.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// What one server card shows, worked out once per answer (texts already shortened for layout) so that
// painting formats nothing and an answer can be compared with what is on screen.
struct ServerCardView {
    QString name; // shortened for layout; the record keeps the whole name
    QString host; // host name (when not empty) and os/arch, joined by "  ·  "
    StatusResult status;
    bool hasResources = false;
    double cpuPercent = 0;
    double memPercent = 0;
    double diskPercent = 0;
    QString seen; // "Seen …" or "Never reported"

    bool stale() const { return status.tone != StatusTone::Healthy; }
    bool removable() const { return status.tone == StatusTone::Failed; }
    bool operator==(const ServerCardView&) const = default;
};

// One row of the server list: its key (the server's id, made unique within the answer), the record
// and what its card shows at the answer's time.
struct ServerRow {
    QString key;
    Server server;
    ServerCardView view;
};

// Longest control-plane text a card lays out; longer texts are cut and end in "…". Cards are never
// wide enough to show more, and measuring megabytes of text would stall the window.
inline constexpr qsizetype maxCardTextLength = 256;
// The text cut to at most `max` characters (plus "…"), never inside a surrogate pair.
QString shortenedText(const QString& text, qsizetype max = maxCardTextLength);

ServerCardView serverCardView(const Server& server, const QDateTime& now);
// A row as the model holds it: shared, never changed in place, so an answer prepared on the thread pool
// hands back the shown row where nothing changed.
using ServerRowPtr = std::shared_ptr<const ServerRow>;

// The rows of an answer: keys made unique (a repeated id gets a suffix) and card views at `now`.
QList<ServerRow> serverRows(QList<Server> servers, const QDateTime& now);
// serverRows for the model, where each row equal to the one with its key in `shown` is that row.
QList<ServerRowPtr> sharedServerRows(QList<Server> servers, const QDateTime& now, const QList<ServerRowPtr>& shown);

// The servers of the last answer, keyed by id. A new answer is applied as a keyed diff: rows that are
// gone are removed, new ones inserted, moved ones reordered with their persistent indexes, and
// changed ones reported by dataChanged in runs; an equal answer emits nothing, so selection, focus and
// scroll position stay as they are.
class ServerListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        ServerRole, // the whole Server record
        ViewRole,   // the ServerCardView
    };

    explicit ServerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ServerRow& row(int row) const { return *rows_[row]; }
    // The rows shown, for preparing the next answer (sharedServerRows).
    const QList<ServerRowPtr>& rows() const { return rows_; }

    // Rows the model lets go of are freed on the thread pool.
    void apply(QList<ServerRowPtr> rows);
    // Rows built on this thread, each made a shared row.
    void apply(QList<ServerRow> rows);

private:
    QList<ServerRowPtr> rows_;
};
