/*
 * Browses one volume's folders and lets the user view, edit, download and upload its files.
 * refresh starts load, which stores either entries_ or error_; showListing then rebuilds the list,
 * tagging each row with a kind and an index into entries_. onItem uses those tags to go up, open a
 * folder (changing path_, then reloading) or open a file: openFile reads it, classifies it and
 * shows a VolumeFileDialog. Save in that dialog runs saveEdit and Download runs saveToDevice.
 * path_ is shared state read by title, join and load. Writing (upload, save) is offered only when
 * canWrite_ holds.
 */
#include "features/volumes/volume_files_screen.h"

#include "api/decode_off_thread.h"
#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "platform/plugin_registry.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"
#include "widgets/ellipsis_label.h"
#include "widgets/message_room.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace volume_files_screen {
namespace {

// Checked against both the size the picker reports and the bytes it actually delivers.
constexpr qint64 uploadLimit = 1048576;       // 1 MiB
// Compared with the size given in the listing, before anything is read.
constexpr qint64 askAbove = 8 * 1024 * 1024;  // listed sizes above this ask before reading
constexpr qint64 classifyInline = 256 * 1024; // larger files are classified off the UI thread
// Custom item roles start above Qt::UserRole so they stay clear of Qt's own roles.
constexpr int kindRole = Qt::UserRole + 1;
constexpr int entryRole = Qt::UserRole + 2;
constexpr int subtitleRole = Qt::UserRole + 3;

// Stored in kindRole. NotOpened rows are shown, but onItem ignores them.
enum RowKind { Up, Folder, File, NotOpened };

// Two lines per row: the name, and under it the kind or size in the muted colour.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Rows with a subtitle are 56 px high and the others 44; the ".." row has an empty
        // subtitle and the empty-folder note has none.
        const bool twoLines = !index.data(subtitleRole).toString().isEmpty();
        return QSize(option.rect.width(), twoLines ? 56 : 44);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString name = opt.text;
        const QIcon icon = opt.icon;
        // Text and icon are cleared before the style draws the item, so the style paints only
        // background, selection and focus. Both are then drawn by hand below.
        opt.text.clear();
        opt.icon = QIcon();
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const ColorScheme& c = AppTheme::current().colors;
        // The row is inset 16 px on each side. The 24 px icon is centred vertically, and the text
        // starts 40 px in: the icon plus a 16 px gap.
        const QRect r = option.rect.adjusted(16, 0, -16, 0);
        icon.paint(painter, QRect(r.left(), r.center().y() - 12, 24, 24));
        const QString subtitle = index.data(subtitleRole).toString();
        const TextStyle title = AppText::bodyLarge();
        const TextStyle small = AppText::bodySmall();
        const QRect text = r.adjusted(40, 0, 0, 0);
        painter->save();
        painter->setFont(title.font);
        painter->setPen(title.color.isValid() ? title.color : c.onSurface);
        const QFontMetrics fm(title.font);
        if (subtitle.isEmpty()) {
            painter->drawText(
                text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(name, Qt::ElideMiddle, text.width()));
        } else {
            // For a 56 px row the name is bottom-aligned in y 8 to 28, and the subtitle is
            // top-aligned from y 30.
            painter->drawText(text.adjusted(0, 8, 0, -text.height() / 2), Qt::AlignBottom | Qt::AlignLeft,
                fm.elidedText(name, Qt::ElideMiddle, text.width()));
            painter->setFont(small.font);
            painter->setPen(c.onSurfaceVariant);
            painter->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, subtitle);
        }
        painter->restore();
    }
};

std::shared_ptr<FilePanels> panels()
{
    // Throws when no file panel is registered. saveToDevice shows that error in a snack bar;
    // upload ends without a message.
    std::shared_ptr<FilePanels> p = PluginRegistry::instance().filePanels();
    if (!p)
        throw std::runtime_error("No file panel is available.");
    return p;
}

// Writes `bytes` to a file the user chose. The sandbox grants the file, not its folder, so a
// temporary file beside it may be refused: then the file is written directly.
void writeChosenFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // The error text is read before cancelWriting so that the thrown message describes the failed
    // write.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(error.toStdString());
    }
    // commit finishes the write; if it fails the error is thrown to the caller.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// A large file is classified on the thread pool, which gets nothing but the bytes.
QCoro::Task<VolumeFileText> classifyOffThread(QByteArray bytes)
{
    // Example: a 100 KiB file is classified here and returns at once. A 300 KiB file is moved into
    // the lambda that runs on the pool.
    if (bytes.size() <= classifyInline)
        co_return classifyVolumeFile(bytes);
    auto task = runOffThread([bytes = std::move(bytes)] { return classifyVolumeFile(bytes); });
    co_return co_await std::move(task);
}

} // namespace
} // namespace volume_files_screen

VolumeFileDialog::VolumeFileDialog(const QString& name, const VolumeFileText& content, bool canWrite, QWidget* parent)
    : QDialog(parent)
    , content_(content)
{
    setWindowTitle(name);
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    // 640 wide, narrowed only by a window too small for it.
    const int width = dialogColumnWidth(parent, 640, 2 * 24);
    auto* heading = AppText::label(name, AppText::headlineSmall(), this);
    heading->setTextFormat(Qt::PlainText);
    heading->setMaximumWidth(width);
    layout->addWidget(heading);

    // A binary file gets no editor, so editor_ stays null and no Save button is made.
    if (content.kind == VolumeFileText::Binary) {
        auto* binary = AppText::label(QStringLiteral("Binary file. Download it to view it."),
            AppText::bodyMedium().withColor(c.onSurfaceVariant), this);
        binary->setObjectName(QStringLiteral("binaryNote"));
        binary->setAlignment(Qt::AlignCenter);
        binary->setFixedSize(width, 360);
        layout->addWidget(binary);
    } else {
        // Editing needs both write permission and an Editable file. The read-only reason is shown
        // only to users who could otherwise write.
        const bool editable = canWrite && content.kind == VolumeFileText::Editable;
        if (canWrite && content.kind == VolumeFileText::ReadOnly) {
            reason_ = AppText::label(
                content.readOnlyReason, AppText::bodySmall().withColor(toneColor(StatusTone::Warning)), this);
            reason_->setObjectName(QStringLiteral("readOnlyReason"));
            reason_->setWordWrap(true);
            reason_->setMaximumWidth(width);
            layout->addWidget(reason_);
        }
        editor_ = new QPlainTextEdit(this);
        editor_->setObjectName(QStringLiteral("fileText"));
        editor_->setAccessibleName(name);
        editor_->setFont(AppText::mono(13).font);
        editor_->setPlainText(content.text);
        editor_->setReadOnly(!editable);
        editor_->setFixedSize(width, 360);
        editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // The editor would hand back other text than it was given: saving could change the file.
        if (editable && editor_->toPlainText() != content.text) {
            editor_->setReadOnly(true);
            reason_ = AppText::label(QStringLiteral("Read-only: saving here would change characters of this file."),
                AppText::bodySmall().withColor(toneColor(StatusTone::Warning)), this);
            reason_->setObjectName(QStringLiteral("readOnlyReason"));
            reason_->setWordWrap(true);
            reason_->setMaximumWidth(width);
            layout->addWidget(reason_);
        }
        layout->addWidget(editor_);
    }
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), this);
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setMaximumWidth(width);
    error_->hide();
    layout->addWidget(error_);
    // A refusal takes this room: "Save" stays where it was pressed.
    layout->addWidget(new MessageRoom(error_, layout->spacing(), 0, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    download_ = new QPushButton(QStringLiteral("Download"), this);
    AppTheme::setRole(download_, "text");
    download_->setAutoDefault(false);
    close_ = new QPushButton(QStringLiteral("Close"), this);
    AppTheme::setRole(close_, "text");
    close_->setAutoDefault(false);
    buttons->addWidget(download_);
    buttons->addWidget(close_);
    // Save exists only when the editor passed both read-only checks. setBusy relies on save_ being
    // null for files that cannot be saved.
    if (editor_ && !editor_->isReadOnly()) {
        save_ = new BusyButton(QStringLiteral("Save"), this);
        save_->setAutoDefault(false);
        buttons->addWidget(save_);
    }
    layout->addLayout(buttons);
    // Only Close is wired here; Download and Save are connected by VolumeFilesScreen::openFile.
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

QString VolumeFileDialog::readOnlyReason() const
{
    return reason_ ? reason_->text() : QString();
}

QString VolumeFileDialog::errorText() const
{
    return error_->isHidden() ? QString() : error_->text();
}

void VolumeFileDialog::setError(const QString& text)
{
    error_->setText(text);
    // Empty text hides the label, and errorText then returns an empty string.
    error_->setVisible(!text.isEmpty());
}

void VolumeFileDialog::setBusy(bool busy)
{
    // open_ holds a DialogHold on this dialog only while busy; assigning an empty one ends it.
    open_ = busy ? DialogHold(this) : DialogHold();
    if (save_)
        save_->setBusy(busy);
    close_->setEnabled(!busy);
    if (editor_)
        editor_->setReadOnly(busy || !save_);
}

VolumeFilesScreen::VolumeFilesScreen(ApiClient* client, VolumeSummary volume, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , volume_(std::move(volume))
    , canWrite_(isAdmin && volume_.orphaned)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    appBar_ = new AppBar(this, title(), true);
    if (canWrite_) {
        upload_ = new QToolButton(appBar_);
        upload_->setObjectName(QStringLiteral("uploadButton"));
        upload_->setIcon(AppIcons::icon(AppIcons::Ref("upload"), c.onSurfaceVariant));
        upload_->setIconSize(QSize(24, 24));
        upload_->setToolTip(QStringLiteral("Upload file (1 MiB max)"));
        upload_->setAccessibleName(QStringLiteral("Upload file (1 MiB max)"));
        connect(upload_, &QToolButton::clicked, this, [this] { runDetached(upload()); });
        appBar_->addTrailing(upload_);
    }
    refreshButton_ = new QToolButton(appBar_);
    refreshButton_->setObjectName(QStringLiteral("refreshButton"));
    refreshButton_->setIcon(AppIcons::icon(AppIcons::Ref("refresh"), c.onSurfaceVariant));
    refreshButton_->setIconSize(QSize(24, 24));
    refreshButton_->setToolTip(QStringLiteral("Refresh"));
    refreshButton_->setAccessibleName(QStringLiteral("Refresh"));
    connect(refreshButton_, &QToolButton::clicked, this, &VolumeFilesScreen::refresh);
    appBar_->addTrailing(refreshButton_);
    layout->addWidget(appBar_);
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    // Scoped to this screen and its children, so the refresh key works only while focus is inside
    // it.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &VolumeFilesScreen::refresh);

    body_ = new QStackedWidget(this);
    status_ = AppText::label(QStringLiteral("Loading files…"), AppText::bodyMedium(), body_);
    status_->setObjectName(QStringLiteral("filesStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignCenter);
    body_->addWidget(status_);
    list_ = new QListWidget(body_);
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setItemDelegate(new volume_files_screen::EntryDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(false);
    body_->addWidget(list_);
    layout->addWidget(body_, 1);
    connect(list_, &QListWidget::itemClicked, this, &VolumeFilesScreen::onItem);
    // Return on the list acts like a click on the current row, through the same onItem.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), list_);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        if (QListWidgetItem* item = list_->currentItem())
            onItem(item);
    });
    // The first load lists the volume's root, because path_ starts empty.
    refresh();
}

QString VolumeFilesScreen::title() const
{
    // At the root, path_ is empty and the title ends in " / ".
    return volume_.name + QStringLiteral(" / ") + path_;
}

QString VolumeFilesScreen::statusText() const
{
    return body_->currentWidget() == status_ ? status_->text() : QString();
}

bool VolumeFilesScreen::isOpenableName(const QString& name)
{
    // Rejecting empty, ".", ".." and any '/' means joining the name to path_ always adds exactly
    // one path part. Used for listed entries, files being opened and uploads.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

void VolumeFilesScreen::sortEntries(QList<VolumeFileEntry>& entries)
{
    // Folders come first, then names compared by QString's operator<, which is case-sensitive. The
    // stable sort keeps the server's order for equal names.
    std::stable_sort(entries.begin(), entries.end(), [](const VolumeFileEntry& a, const VolumeFileEntry& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return a.name < b.name;
    });
}

QString VolumeFilesScreen::join(const QString& name) const
{
    // Example: at the root, "a" joins to "a"; inside "a", "b" gives "a/b".
    return path_.isEmpty() ? name : path_ + QLatin1Char('/') + name;
}

void VolumeFilesScreen::refresh()
{
    runDetached(load());
}

void VolumeFilesScreen::openDirectory(const QString& name)
{
    path_ = join(name);
    appBar_->title()->setText(title());
    refresh();
}

void VolumeFilesScreen::goUp()
{
    if (path_.isEmpty())
        return;
    const qsizetype cut = path_.lastIndexOf(QLatin1Char('/'));
    // Example: "a/b" goes up to "a", and "a" (no slash) goes up to the root "".
    path_ = cut < 0 ? QString() : path_.left(cut);
    appBar_->title()->setText(title());
    refresh();
}

QCoro::Task<void> VolumeFilesScreen::load()
{
    QPointer<VolumeFilesScreen> guard(this);
    // Results are applied only when slot_.finish accepts this ticket, and only if the screen still
    // exists.
    const LoadSlot::Ticket ticket = slot_.start();
    // Copied before awaiting, so the request and its ticket belong to the folder current at the
    // start, even if path_ changes meanwhile.
    const QString path = path_;
    try {
        QList<VolumeFileEntry> entries = co_await client_->listVolumeFiles(volume_.serverId, volume_.name, path);
        if (!guard || !slot_.finish(ticket))
            co_return;
        sortEntries(entries);
        entries_ = std::move(entries);
        // entries_ and error_ are kept exclusive: each outcome clears the other.
        error_ = nullptr;
    } catch (...) {
        if (!guard || !slot_.finish(ticket))
            co_return;
        entries_.reset();
        error_ = std::current_exception();
    }
    showListing();
}

void VolumeFilesScreen::showListing()
{
    // A failed load replaces the list with the status page and its message.
    if (error_) {
        status_->setText(QStringLiteral("Could not list files: ") + errorText(error_));
        body_->setCurrentWidget(status_);
        return;
    }
    // With neither entries nor an error, the "Loading files…" status stays as it is.
    if (!entries_)
        return;
    using namespace volume_files_screen;
    const ColorScheme& c = AppTheme::current().colors;
    list_->clear();
    // entryRole holds the index into entries_, or -1 for the ".." row. NotOpened rows cannot be
    // selected.
    auto add = [this](const QIcon& icon, const QString& name, const QString& subtitle, int kind, int entry) {
        auto* item = new QListWidgetItem(icon, name, list_);
        item->setData(subtitleRole, subtitle);
        item->setData(kindRole, kind);
        item->setData(entryRole, entry);
        item->setData(Qt::AccessibleDescriptionRole, subtitle);
        if (kind == NotOpened)
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    };
    if (!path_.isEmpty())
        add(AppIcons::icon(AppIcons::Ref("arrow_upward"), c.onSurfaceVariant), QStringLiteral(".."), QString(), Up, -1);
    // The empty-folder note is enabled but not selectable and has kind NotOpened, so onItem
    // ignores it.
    if (entries_->isEmpty()) {
        auto* empty = new QListWidgetItem(QStringLiteral("This directory is empty."), list_);
        empty->setFlags(Qt::ItemIsEnabled);
        empty->setData(kindRole, NotOpened);
    }
    for (int i = 0; i < entries_->size(); ++i) {
        const VolumeFileEntry& e = entries_->at(i);
        // The symlink check comes first, so a linked folder is never opened. Names that fail
        // isOpenableName are listed but never opened.
        if (e.isSymlink)
            add(AppIcons::icon(AppIcons::Ref("link"), c.onSurfaceVariant), e.name,
                QStringLiteral("Symlink (not opened)"), NotOpened, i);
        else if (!isOpenableName(e.name))
            add(AppIcons::icon(AppIcons::Ref("insert_drive_file"), c.onSurfaceVariant), e.name,
                QStringLiteral("Not opened"), NotOpened, i);
        else if (e.isDirectory)
            add(AppIcons::icon(AppIcons::Ref("folder"), c.primary), e.name, QStringLiteral("Folder"), Folder, i);
        else
            add(AppIcons::icon(AppIcons::Ref("insert_drive_file"), c.onSurfaceVariant), e.name,
                formatBytes(e.sizeBytes), File, i);
    }
    body_->setCurrentWidget(list_);
}

void VolumeFilesScreen::onItem(QListWidgetItem* item)
{
    using namespace volume_files_screen;
    // Clicks before the first successful listing are ignored.
    if (!item || !entries_)
        return;
    const int kind = item->data(kindRole).toInt();
    const int entry = item->data(entryRole).toInt();
    if (kind == Up) {
        goUp();
    } else if (kind == Folder && entry >= 0 && entry < entries_->size()) {
        openDirectory(entries_->at(entry).name);
    } else if (kind == File && entry >= 0 && entry < entries_->size()) {
        runDetached(openFile(entries_->at(entry)));
    }
}

QCoro::Task<void> VolumeFilesScreen::openFile(VolumeFileEntry entry)
{
    QPointer<VolumeFilesScreen> guard(this);
    // Checked again because the entry arrives by value and its name is about to be joined into a
    // path.
    if (!isOpenableName(entry.name))
        co_return;
    const QString path = join(entry.name);
    // Only the listed size decides whether to ask; the read itself fetches the whole file.
    if (entry.sizeBytes > volume_files_screen::askAbove) {
        auto* ask = new ConfirmDialog(QStringLiteral("Open a large file?"),
            entry.name + QStringLiteral(" is ") + formatBytes(entry.sizeBytes)
                + QStringLiteral(". Opening it reads the whole file into the panel."),
            QStringLiteral("Open anyway"), FootAction::Irreversible, this);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        const int answer = co_await showDialog(ask);
        // The screen may have gone while the question was open, so guard is checked before
        // reading.
        if (!guard || answer != QDialog::Accepted)
            co_return;
    }
    QByteArray bytes;
    try {
        bytes = co_await client_->readVolumeFile(volume_.serverId, volume_.name, path);
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Could not read file: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!guard)
        co_return;
    const VolumeFileText content = co_await volume_files_screen::classifyOffThread(bytes);
    if (!guard)
        co_return;
    auto* dialog = new VolumeFileDialog(entry.name, content, canWrite_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // dialog_ tracks the file dialog most recently opened.
    dialog_ = dialog;
    // The dialog deletes itself on close. The QPointer lets saveEdit notice that instead of
    // touching a deleted widget.
    const QPointer<VolumeFileDialog> handle(dialog);
    // Download saves the bytes as they were read, not any unsaved edits.
    connect(dialog->downloadButton(), &QPushButton::clicked, this,
        [this, name = entry.name, bytes] { runDetached(saveToDevice(name, bytes)); });
    if (dialog->saveButton())
        connect(dialog->saveButton(), &QPushButton::clicked, this,
            [this, handle, path] { runDetached(saveEdit(handle, path)); });
    // Awaiting the dialog keeps this coroutine alive until the dialog closes.
    co_await showDialog(dialog);
}

QCoro::Task<void> VolumeFilesScreen::saveEdit(QPointer<VolumeFileDialog> dialog, QString path)
{
    QPointer<VolumeFilesScreen> guard(this);
    // A second Save while one is already running is ignored.
    if (!dialog || dialog->saveButton()->isBusy())
        co_return;
    // Unchanged text is written too, as the user asked: an editable file's text gives back exactly its bytes.
    const QByteArray bytes = dialog->content().encode(dialog->editor()->toPlainText());
    // Any earlier refusal is cleared before the new attempt.
    dialog->setError(QString());
    dialog->setBusy(true);
    try {
        co_await client_->writeVolumeFile(volume_.serverId, volume_.name, path, bytes);
        // The dialog is checked again because it may have been deleted during the write.
        if (dialog) {
            dialog->setBusy(false);
            dialog->accept();
        }
        if (!guard)
            co_return;
        SnackBar::show(this, QStringLiteral("Saved ") + path);
        // Reloads so the listing shows the saved file's new size.
        refresh();
    } catch (...) {
        // The dialog stays open with the edit, so nothing typed is lost.
        if (dialog) {
            dialog->setBusy(false);
            dialog->setError(QStringLiteral("Could not save file: ") + errorText(std::current_exception()));
        }
    }
}

QCoro::Task<void> VolumeFilesScreen::saveToDevice(QString name, QByteArray bytes)
{
    QPointer<VolumeFilesScreen> guard(this);
    try {
        const std::shared_ptr<FilePanels> panels = volume_files_screen::panels();
        const std::optional<QString> target = co_await panels->saveFile(name);
        // No path means the user cancelled the panel, which is not an error.
        if (!target)
            co_return;
        volume_files_screen::writeChosenFile(*target, bytes);
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Could not save file: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> VolumeFilesScreen::upload()
{
    QPointer<VolumeFilesScreen> guard(this);
    // uploading_ keeps a second upload from starting while one runs.
    if (!canWrite_ || uploading_)
        co_return;
    std::optional<PickedFile> picked;
    try {
        const std::shared_ptr<FilePanels> panels = volume_files_screen::panels();
        auto open = openFileNearLast(panels, QStringList());
        picked = co_await std::move(open);
    } catch (...) {
        co_return; // the panel itself failed: the upload ends quietly
    }
    if (!guard || !picked)
        co_return;
    // Backslashes are refused as well as slashes, so the picked name cannot add more than one path
    // part.
    const bool simpleName = !picked->name.contains(QLatin1Char('/')) && !picked->name.contains(QLatin1Char('\\'))
        && isOpenableName(picked->name);
    // A file whose size the picker does not report is refused, like an oversized one.
    if (!picked->size || *picked->size > volume_files_screen::uploadLimit || !simpleName) {
        SnackBar::show(this, QStringLiteral("Choose a file of at most 1 MiB with a simple name."));
        co_return;
    }
    uploading_ = true;
    upload_->setEnabled(false);
    const QString target = join(picked->name);
    try {
        // The bytes actually delivered are checked too, in case they differ from the reported
        // size.
        if (picked->bytes.size() > volume_files_screen::uploadLimit)
            throw std::runtime_error("File exceeds 1 MiB");
        co_await client_->writeVolumeFile(volume_.serverId, volume_.name, target, picked->bytes);
        if (guard) {
            SnackBar::show(this, QStringLiteral("Uploaded ") + picked->name);
            refresh();
        }
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Upload failed: ") + errorText(std::current_exception()));
    }
    // The flag and button are reset only while the screen still exists, whether the upload worked
    // or failed.
    if (guard) {
        uploading_ = false;
        upload_->setEnabled(true);
    }
}
