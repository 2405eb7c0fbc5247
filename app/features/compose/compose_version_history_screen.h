#pragma once
#include "models/compose.h"
#include "widgets/load_slot.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <optional>

class ApiClient;
class QListView;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The rows of the history page: the file's current content first, then the saved versions in the
// order the control plane listed them (newest first). Each row carries whether it is chosen.
class ComposeHistoryModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1, SubtitleRole, CurrentRole, ChosenRole };
    static constexpr const char* currentId = "current";

    explicit ComposeHistoryModel(QObject* parent = nullptr);

    // The current content's row and the versions; no row at all when there are no versions.
    void setRows(const ComposeFile& file, QList<ComposeFileVersionSummary> versions);
    void setChosen(const QStringList& ids);
    const QList<ComposeFileVersionSummary>& versions() const { return versions_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    ComposeFile file_;
    QList<ComposeFileVersionSummary> versions_;
    QStringList chosen_;
};

// Paints a history row: check box, title, time, and on version rows the restore button (a small
// spinner while a restore runs). A click on the button asks for a restore, anywhere else toggles.
class ComposeHistoryDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ComposeHistoryDelegate(QObject* parent = nullptr);

    void setRestoring(bool restoring, int spinAngle);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    // Where the restore button of a version row lies.
    static QRect restoreRect(const QRect& row);

signals:
    void toggleRequested(const QString& id);
    void restoreRequested(int versionRow);

private:
    bool restoring_ = false;
    int spinAngle_ = 0;
};

// The stored versions of one Compose file: two of them (the current content counts as one) can be
// compared line by line, and an older one restored. The back arrow pops it with true once a
// version was restored.
class ComposeVersionHistoryScreen : public QWidget {
    Q_OBJECT

public:
    ComposeVersionHistoryScreen(ApiClient* client, ComposeFile file, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    QPushButton* compareButton() const { return compare_; }
    // The chosen rows' ids ("current" for the current content), earliest choice first.
    const QStringList& chosen() const { return chosen_; }
    bool isRestoring() const { return restoring_; }
    // Chooses or unchooses a row; a third choice replaces the earliest.
    void toggleSelected(const QString& id);
    QCoro::Task<void> compare();
    QCoro::Task<void> restore(ComposeFileVersionSummary version);

private:
    struct Snapshot {
        QString id;
        QString label;
        std::optional<QString> content;
    };

    QCoro::Task<void> load();
    QList<Snapshot> snapshots() const;
    QCoro::Task<QString> contentFor(QString id);
    void showState(QWidget* state);
    void showVersions(const QList<ComposeFileVersionSummary>& versions);
    void updateCompareButton();
    void setRestoring(bool restoring);

    ApiClient* client_;
    ComposeFile file_;
    QStringList chosen_;
    bool restoring_ = false;
    bool changed_ = false;
    // A reload after a restore replaces the one before it.
    LoadSlot loads_{LoadWinner::NewestStarted};

    QToolButton* back_;
    QStackedLayout* body_;
    QWidget* loading_;
    QWidget* message_ = nullptr;
    QWidget* listPage_;
    QListView* list_;
    ComposeHistoryModel* model_;
    ComposeHistoryDelegate* delegate_;
    QPushButton* compare_;
    QTimer spin_;
    int spinAngle_ = 0;
};
