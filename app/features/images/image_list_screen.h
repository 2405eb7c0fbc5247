#pragma once
#include "models/image.h"
#include "widgets/list_page.h"

#include <QCoroTask>

class ImageCardList;
class ImageFilterProxy;
class ImageTableModel;
class QPushButton;
class QTabWidget;

// The Images module: every server's images (or one server's) as a table on wide load areas and as
// cards on narrow ones, both over one model, narrowed by a search and "Dangling only" without a
// request. From here images are opened, pulled, run, removed and, by administrators with one server
// chosen, pruned. Administrators also get the "Registries" and "Policy" tabs. Each reload shows the
// progress indicator, then the list scrolled to the start.
class ImageListScreen : public ListScreen {
    Q_OBJECT

public:
    ImageListScreen(ApiClient* client, bool isAdmin, QWidget* parent = nullptr);

    // Null for other users.
    QTabWidget* tabs() const { return tabs_; }
    ImageCardList* cards() const { return cards_; }
    ImageTableModel* model() const { return model_; }
    ImageFilterProxy* proxy() const { return proxy_; }
    bool showsCards() const { return page_->showsCards(); }
    const KnownServers& knownServers() const { return page_->knownServers(); }

private:
    ListPage* buildImagesTab(bool withPrimaryAction);
    QCoro::Task<void> loadServerNames();
    EmptyState emptyState();
    void updateFilterBar();
    void onAction(const ImageSummary& image, const QString& key);
    QCoro::Task<void> openDetail(ImageSummary image);
    void openPull();
    void runFromImage(const ImageSummary& image);
    QCoro::Task<void> removeImage(ImageSummary image);
    QCoro::Task<void> prune(bool all);

    bool pruning_ = false;
    QTabWidget* tabs_ = nullptr;
    QPushButton* dangling_;
    QPushButton* clearFilters_;
    QWidget* pruneDivider_;
    QPushButton* pruneDangling_;
    QPushButton* pruneAll_;
    ImageCardList* cards_;
    ImageTableModel* model_;
    ImageFilterProxy* proxy_;
};
