#pragma once
#include "features/volumes/volume_file_text.h"
#include "models/network_volume.h"
#include "widgets/load_slot.h"
#include "widgets/show_dialog.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class AppBar;
class BusyButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// A file of a volume opened for viewing: binary files only offer "Download"; text files show their
// text, editable when the page may write and writing it back unchanged gives exactly its bytes.
class VolumeFileDialog : public QDialog {
    Q_OBJECT

public:
    VolumeFileDialog(const QString& name, const VolumeFileText& content, bool canWrite, QWidget* parent = nullptr);

    const VolumeFileText& content() const { return content_; }
    // The editor (read-only for read-only text), or null for a binary file.
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* downloadButton() const { return download_; }
    // "Save", or null when the text may not be edited.
    BusyButton* saveButton() const { return save_; }
    QString readOnlyReason() const;
    QString errorText() const;
    void setError(const QString& text);
    // While the save runs, "Close", Esc and the window's close button wait for its answer.
    void setBusy(bool busy);

private:
    VolumeFileText content_;
    QPlainTextEdit* editor_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* error_;
    QPushButton* download_;
    QPushButton* close_;
    BusyButton* save_ = nullptr;
    DialogHold open_;
};

// Browses one volume's files: lists a directory (folders first, then by name in code-unit order),
// walks into folders and back up, shows a file, saves a copy through the save panel. Administrators
// may edit text files and upload files of at most 1 MiB while no container mounts the volume.
class VolumeFilesScreen : public QWidget {
    Q_OBJECT

public:
    VolumeFilesScreen(ApiClient* client, VolumeSummary volume, bool isAdmin, QWidget* parent = nullptr);

    QString path() const { return path_; }
    QString title() const;
    bool canWrite() const { return canWrite_; }
    QListWidget* list() const { return list_; }
    // The centred status text ("Loading files…", a failure), empty while the listing shows.
    QString statusText() const;
    QToolButton* uploadButton() const { return upload_; }
    QToolButton* refreshButton() const { return refreshButton_; }
    // The file dialog open now, if any.
    VolumeFileDialog* fileDialog() const { return dialog_; }
    bool isLoading() const { return slot_.busy(); }

    void refresh();
    void goUp();
    void openDirectory(const QString& name);

    // Whether a listed name may be used in a request path.
    static bool isOpenableName(const QString& name);
    // The entries in the order they are listed: folders first, then by name (UTF-16 code units).
    static void sortEntries(QList<VolumeFileEntry>& entries);

private:
    QCoro::Task<void> load();
    void showListing();
    void onItem(QListWidgetItem* item);
    QString join(const QString& name) const;
    QCoro::Task<void> openFile(VolumeFileEntry entry);
    QCoro::Task<void> saveEdit(QPointer<VolumeFileDialog> dialog, QString path);
    QCoro::Task<void> saveToDevice(QString name, QByteArray bytes);
    QCoro::Task<void> upload();

    ApiClient* client_;
    VolumeSummary volume_;
    bool canWrite_;
    QString path_;
    LoadSlot slot_;
    std::optional<QList<VolumeFileEntry>> entries_;
    std::exception_ptr error_;
    bool uploading_ = false;
    AppBar* appBar_;
    QToolButton* upload_ = nullptr;
    QToolButton* refreshButton_;
    QStackedWidget* body_;
    QLabel* status_;
    QListWidget* list_;
    QPointer<VolumeFileDialog> dialog_;
};
