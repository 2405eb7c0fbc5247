/*
 * Shows one Docker volume after a single inspect call. The constructor puts a spinner in a stacked
 * body and starts load(), which either builds the detail page through showVolume or swaps in an
 * error label. The page lists metadata rows, the containers that mount the volume, its labels and
 * a note on attaching. For administrators it adds buttons that start browse(), clone() or
 * deleteVolume() as detached tasks. Those actions work on inspected_, the inspected copy, and a
 * finished clone or delete pops the page with true.
 */
#include "features/volumes/volume_detail_screen.h"

#include "api/networks_volumes_api.h"
#include "api/run_detached.h"
#include "features/volumes/volume_dialogs.h"
#include "features/volumes/volume_files_screen.h"
#include "features/volumes/volume_table_model.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/button_row.h"
#include "widgets/name_prompt_dialog.h"
#include "widgets/note_card.h"
#include "widgets/page_navigator.h"
#include "widgets/progress_spinner.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"
#include "widgets/text_field.h"
#include "widgets/value_label.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace volume_detail_screen {
namespace {

// A section: its title, 8 below it the rows.
QVBoxLayout* addSection(QVBoxLayout* column, QWidget* parent, const QString& title)
{
    // Each section is its own nested layout in the page column, so the column's spacing of 20
    // separates sections while 8 separates a section's title and rows.
    auto* box = new QVBoxLayout;
    box->setSpacing(8);
    box->addWidget(AppText::selectableLabel(title, AppText::titleMedium(), parent));
    column->addLayout(box);
    return box;
}

// A row: the label 100 wide in weight 500, the value filling the rest ("—" when empty).
void addRow(QVBoxLayout* section, QWidget* parent, const QString& label, const QString& value)
{
    auto* row = new QHBoxLayout;
    // 12 separates the label column from the value.
    row->setSpacing(12);
    // A long label key is elided in the middle at 100, so that keys with a common start still differ; it
    // shows whole in its tooltip. A value (a mount point, a digest) wraps.
    auto* name = new ValueLabel(label, AppText::bodyMedium().withWeight(500), ValueLabel::Fit::ElideMiddle, parent);
    name->setColumnWidth(100);
    auto* text = new ValueLabel(value.isEmpty() ? QStringLiteral("—") : value, AppText::bodyMedium(), parent);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1, Qt::AlignTop);
    section->addLayout(row);
}

QPushButton* outlinedButton(const QString& text, const char* icon, const QColor& color, QWidget* parent)
{
    // The stylesheet colours the text with the same colour as the icon. With autoDefault off, the
    // button never becomes a default button on focus.
    auto* button = new QPushButton(text, parent);
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), color));
    button->setIconSize(QSize(18, 18));
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color.name()));
    return button;
}

} // namespace
} // namespace volume_detail_screen

VolumeDetailScreen::VolumeDetailScreen(ApiClient* client, VolumeSummary volume, bool isAdmin, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , volume_(std::move(volume))
    , isAdmin_(isAdmin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The title uses the name passed in, since the inspected copy has not arrived yet.
    layout->addWidget(new AppBar(this, volume_.name, true));
    // The stack starts with the spinner only; load() adds either the detail page or the error
    // label after it.
    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(36, loading), 0, Qt::AlignCenter);
    body_->addWidget(loading);
    layout->addWidget(body_, 1);
    // runDetached lets construction finish before the answer arrives. load() holds a QPointer
    // because the screen may be closed before inspectVolume answers.
    runDetached(load());
}

QCoro::Task<void> VolumeDetailScreen::load()
{
    QPointer<VolumeDetailScreen> guard(this);
    try {
        VolumeSummary inspected = co_await client_->inspectVolume(volume_.serverId, volume_.name);
        // After the await the screen may be gone, so nothing is touched unless the guard is still
        // set.
        if (!guard)
            co_return;
        // loading_ goes false on both paths, so isLoading() only tells whether the answer is still
        // pending.
        loading_ = false;
        // inspected_ is set before showVolume, because the buttons wired there read it later.
        inspected_ = inspected;
        showVolume(inspected);
    } catch (...) {
        if (!guard)
            co_return;
        loading_ = false;
        // The label has no parent until addWidget puts it in the stack. The error text is set as
        // plain text, so a message containing markup shows literally.
        auto* failed = new QLabel(QStringLiteral("Failed to load volume: ") + errorText(std::current_exception()));
        failed->setObjectName(QStringLiteral("loadError"));
        failed->setTextFormat(Qt::PlainText);
        failed->setWordWrap(true);
        failed->setAlignment(Qt::AlignCenter);
        AppText::apply(failed, AppText::bodyMedium());
        body_->addWidget(failed);
        body_->setCurrentWidget(failed);
    }
}

void VolumeDetailScreen::showVolume(const VolumeSummary& v)
{
    using namespace volume_detail_screen;
    const QColor warning = toneColor(StatusTone::Warning);
    const QColor danger = toneColor(StatusTone::Failed);
    const ColorScheme& c = AppTheme::current().colors;
    // A new scroll page is added to the stack and made current; load() calls this only once.
    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);

    if (v.orphaned) {
        // The warning colour at 10% opacity fills the orphan note.
        QColor tint = warning;
        tint.setAlphaF(0.10);
        column->addWidget(noteCard(tint, "warning", warning,
            QStringLiteral("This volume is orphaned — no container currently mounts it."), AppText::bodyMedium(),
            page));
    }
    QVBoxLayout* meta = addSection(column, page, QStringLiteral("Metadata"));
    addRow(meta, page, QStringLiteral("Server"), v.serverName);
    addRow(meta, page, QStringLiteral("Driver"), v.driver);
    addRow(meta, page, QStringLiteral("Mountpoint"), v.mountpoint);
    addRow(meta, page, QStringLiteral("Size"), formatBytes(v.sizeBytes));
    // createdText gives "—" when there is no date to show, and then the Created row is left out
    // instead of showing a dash.
    if (const QString created = VolumeTableModel::createdText(v); created != QStringLiteral("—"))
        addRow(meta, page, QStringLiteral("Created"), created);

    QVBoxLayout* users = addSection(column, page, QStringLiteral("In use by"));
    if (v.inUseBy.isEmpty())
        users->addWidget(AppText::selectableLabel(QStringLiteral("No containers currently mount this volume."),
            AppText::bodyMedium().withColor(c.onSurfaceVariant), page));
    for (const QString& id : v.inUseBy) {
        // Container ids are cut to their first 12 characters, the short id form Docker displays.
        auto* line = AppText::selectableLabel(id.left(12), AppText::mono(13), page);
        line->setObjectName(QStringLiteral("containerId"));
        users->addWidget(line);
    }

    if (!v.labels.isEmpty()) {
        QVBoxLayout* labels = addSection(column, page, QStringLiteral("Labels"));
        for (const QString& key : v.labels.keys())
            addRow(labels, page, key, v.labels.value(key));
    }

    QColor infoFill = c.surfaceContainerHigh;
    column->addWidget(noteCard(infoFill, "info", c.onSurfaceVariant,
        QStringLiteral("Docker cannot attach or detach a volume on a running container without recreating it. To "
                       "attach or detach this volume, edit the container's configuration (Volumes) and recreate it — "
                       "it will be briefly stopped."),
        AppText::bodyMedium(), page));

    // Users who are not administrators get no action buttons.
    if (isAdmin_) {
        auto* actions = new ButtonRow(page, Qt::AlignLeft, 12);
        auto* browse = outlinedButton(QStringLiteral("Browse files"), "folder_open", c.primary, actions);
        // this->browse is needed because inside the lambda the name browse refers to the local
        // button, which the lambda does not capture.
        connect(browse, &QPushButton::clicked, this, [this] { runDetached(this->browse()); });
        actions->addWidget(browse);
        // Clone is offered only for orphaned volumes, the same condition clone() checks again.
        if (v.orphaned) {
            auto* cloneButton = outlinedButton(QStringLiteral("Clone volume"), "content_copy", c.primary, actions);
            connect(cloneButton, &QPushButton::clicked, this, [this] { runDetached(clone()); });
            actions->addWidget(cloneButton);
        }
        auto* remove = outlinedButton(QStringLiteral("Delete volume"), "delete", danger, actions);
        connect(remove, &QPushButton::clicked, this, [this] { runDetached(deleteVolume()); });
        actions->addWidget(remove);
        column->addWidget(actions);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    body_->addWidget(scroll);
    body_->setCurrentWidget(scroll);
}

QCoro::Task<void> VolumeDetailScreen::browse()
{
    PageNavigator* navigator = PageNavigator::of(this);
    // Browsing needs both a navigator above this page and the inspected volume; without either it
    // does nothing.
    if (!navigator || !inspected_)
        co_return;
    // The files screen gets the inspected copy and the same admin flag.
    co_await navigator->push(new VolumeFilesScreen(client_, *inspected_, isAdmin_));
}

QCoro::Task<void> VolumeDetailScreen::clone()
{
    QPointer<VolumeDetailScreen> guard(this);
    // Repeating the button's condition means clone() does nothing for a volume that is in use.
    if (!inspected_ || !inspected_->orphaned)
        co_return;
    // v is copied so that the name and server stay fixed across the awaits that follow.
    const VolumeSummary v = *inspected_;
    // The clone's name, proposing the volume's name followed by "-copy".
    QPointer<NamePromptDialog> dialog = new NamePromptDialog(QStringLiteral("Clone volume"),
        QStringLiteral("New volume name"), v.name + QStringLiteral("-copy"), QStringLiteral("Clone"), 312, this);
    const int answer = co_await showDialog(dialog);
    // The name is read before the dialog is deleted. The QPointer turns both the read and the
    // delete into no-ops if the dialog is already gone.
    const QString name = dialog ? dialog->name() : QString();
    delete dialog.data();
    // An empty name ends the clone just as a cancel does.
    if (!guard || answer != QDialog::Accepted || name.isEmpty())
        co_return;
    try {
        co_await client_->cloneVolume(v.serverId, v.name, name);
        if (!guard)
            co_return;
        // On success the page pops with true. A failure appears in a snack bar instead, and the
        // page stays open.
        if (PageNavigator* navigator = PageNavigator::of(this))
            navigator->pop(true);
    } catch (...) {
        if (guard)
            SnackBar::show(this, QStringLiteral("Clone failed: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<void> VolumeDetailScreen::deleteVolume()
{
    QPointer<VolumeDetailScreen> guard(this);
    // The dialog gets the inspected volume when there is one, otherwise the summary the screen was
    // opened with.
    const bool deleted = co_await showVolumeDeleteDialog(this, client_, inspected_.value_or(volume_));
    if (!guard || !deleted)
        co_return;
    // A deleted volume also pops the page with true, as a clone does.
    if (PageNavigator* navigator = PageNavigator::of(this))
        navigator->pop(true);
}
