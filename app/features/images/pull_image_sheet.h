#pragma once
#include "models/image.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QTimer>
#include <optional>

class ApiClient;
class FlowLayout;
class ProgressSpinner;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class ServerPicker;
class TextField;

// The bottom sheet that pulls an image onto a server: the server (unless the caller fixed it), an
// optional configured registry, a debounced search of that registry (or Docker Hub), tag chips for the
// picked repository, and the pull. It closes only after a successful pull; a refusal stays in the
// sheet as red text above its buttons with every field kept; a missing server or image is said at its
// field. While the pull runs, "Cancel", Esc and the window's close button wait for its answer.
class PullImageSheet : public QDialog {
    Q_OBJECT

public:
    PullImageSheet(ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName,
        QWidget* parent = nullptr);

    ServerPicker* serverPicker() const { return server_; }
    // Hidden unless the registry list named at least one registry.
    QComboBox* registryBox() const { return registries_; }
    TextField* searchField() const { return search_; }
    QListWidget* results() const { return results_; }
    TextField* imageField() const { return image_; }
    TextField* tagField() const { return tag_; }
    QWidget* tagChips() const { return tagChips_; }
    QLabel* errorLabel() const { return error_; }
    QPushButton* pullButton() const { return pull_; }
    bool isSearching() const { return searching_; }
    bool isLoadingTags() const { return loadingTags_; }
    bool isSearchPending() const { return debounce_.isActive(); }

    // As tall as its content, with room for what appears in it later.
    QSize sizeHint() const override;

private:
    QCoro::Task<void> loadRegistries();
    QCoro::Task<void> search(QString query, QString registryId);
    QCoro::Task<void> selectImage(QString name);
    QCoro::Task<void> submit();
    QString chosenRegistry() const;
    void showResults(const QList<RegistrySearchResult>& results);
    void showTags(const QStringList& tags);
    void setPulling(bool on);
    void setError(const std::optional<QString>& text);

    ApiClient* client_;
    QWidget* page_;
    ServerPicker* server_;
    QWidget* registryRow_;
    QComboBox* registries_;
    TextField* search_;
    ProgressSpinner* searchSpinner_;
    QTimer debounce_;
    QListWidget* results_;
    TextField* image_;
    QProgressBar* tagsLoading_;
    QWidget* tagChips_;
    FlowLayout* tagFlow_;
    TextField* tag_;
    QWidget* foot_;
    QLabel* error_;
    QPushButton* cancel_;
    QPushButton* pull_;
    ProgressSpinner* pullSpinner_;
    bool searching_ = false;
    bool loadingTags_ = false;
    bool pulling_ = false;
    DialogHold open_;
};

// Opens the pull sheet over `context`; completes with true after a successful pull, false when the sheet
// was cancelled or dismissed. With a server id the sheet names that server instead of offering a choice.
QCoro::Task<bool> showPullImageDialog(
    QWidget* context, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName);
