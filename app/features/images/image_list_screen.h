#pragma once
#include "models/image.h"
#include "widgets/load_slot.h"
#include "widgets/server_chips.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class ImageCardList;
class ImageFilterProxy;
class ImageTableModel;
class QAction;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class StateMessage;
class TableFrame;

// The Images module: every server's images (or one server's) as a table on wide load areas and as
// cards on narrow ones, both over one model, narrowed by a search and "Dangling only" without a
// request. From here images are opened, pulled, run, removed and, by administrators with one server
// chosen, pruned. Administrators also get the "Registries" and "Policy" tabs. Each reload shows the
// progress indicator, then the list scrolled to the start.
class ImageListScreen : public QWidget {
    Q_OBJECT

public:
    ImageListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    // Null for other users.
    QTabWidget* tabs() const { return tabs_; }
    TableFrame* table() const { return table_; }
    ImageCardList* cards() const { return cards_; }
    ImageTableModel* model() const { return model_; }
    ImageFilterProxy* proxy() const { return proxy_; }
    QLineEdit* searchField() const { return search_; }
    ServerChipRow* chips() const { return chips_; }
    // The empty or error state shown, or null.
    StateMessage* message() const { return message_; }
    bool isLoading() const { return slot_.busy(); }
    bool showsCards() const;
    const KnownServers& knownServers() const { return known_; }
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildImagesTab(bool withPrimaryAction);
    QCoro::Task<void> load();
    QCoro::Task<void> loadServerNames();
    void showResult();
    // Chooses between the table, the cards and the empty states for what the filters leave.
    void showFiltered();
    void updateFilterBar();
    bool hasFilters() const;
    void clearMessage();
    void clearFilters();
    void onAction(const ImageSummary& image, const QString& key);
    QCoro::Task<void> openDetail(ImageSummary image);
    QCoro::Task<void> openPull();
    QCoro::Task<void> runFromImage(ImageSummary image);
    QCoro::Task<void> removeImage(ImageSummary image);
    QCoro::Task<void> prune(bool all);

    ApiClient* client_;
    bool isAdmin_;
    LoadSlot slot_;
    std::optional<QString> selected_;
    KnownServers known_;
    bool loaded_ = false;
    bool pruning_ = false;
    std::exception_ptr error_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* search_;
    QAction* clearSearch_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* content_;
    ServerChipRow* chips_;
    QPushButton* dangling_;
    QPushButton* clearFilters_;
    QWidget* pruneDivider_;
    QPushButton* pruneDangling_;
    QPushButton* pruneAll_;
    QStackedWidget* listArea_;
    TableFrame* table_;
    ImageCardList* cards_;
    ImageTableModel* model_;
    ImageFilterProxy* proxy_;
    StateMessage* message_ = nullptr;
};
