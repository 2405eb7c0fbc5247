/*
 * Imports a Compose file from a Git repository: it lists the repository's branches and tags,
 * previews the file at a path and ref, and imports it under a name. The constructor builds a
 * scrolling form and starts loadRefs; loadPreview and import run detached from their buttons. Each
 * coroutine holds a QPointer and returns without touching widgets if the dialog is gone after its
 * await. busy_ and preview_ are the shared state: update() derives the buttons and the busy bar
 * from them, and editing the path or choosing another ref drops the preview, which Import
 * requires. A successful import stores the new file in imported_ and accepts.
 */
#include "features/deployments/import_from_git_dialog.h"
#include "features/deployments/deployment_page_parts.h"

#include "api/api_exception.h"
#include "api/git_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_strip.h"
#include "widgets/dialog_placement.h"
#include "widgets/message_room.h"
#include "widgets/plain_text.h"
#include "widgets/show_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace import_from_git_dialog {

// Fixed colours, independent of the theme, for failures, a valid parse and warnings in the preview
// lines and error texts.
const QColor red = QColor::fromRgba(0xFFF0625A);
const QColor green = QColor::fromRgba(0xFF4CC26A);
const QColor amber = QColor::fromRgba(0xFFE0A93B);

QProgressBar* thinBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A 0..0 range makes QProgressBar show an indeterminate busy animation instead of a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

QLabel* coloured(const QString& text, const QColor& color, QWidget* parent)
{
    auto* l = AppText::label(text, AppText::bodyMedium().withColor(color), parent);
    // Plain text, so server messages and file names are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace import_from_git_dialog

// The folder that holds the file, else the repository's name. Example: "deploy/web/compose.yaml"
// splits into deploy, web, compose.yaml and gives "web"; "compose.yaml" or an empty path is a
// single piece and gives the repository name.
QString ImportFromGitDialog::defaultName(const QString& path, const QString& repositoryName)
{
    const QStringList pieces = path.trimmed().split(QLatin1Char('/'));
    return pieces.size() >= 2 ? pieces.at(pieces.size() - 2) : repositoryName;
}

ImportFromGitDialog::ImportFromGitDialog(ApiClient* client, GitRepository repository, QWidget* parent)
    : QDialog(parent)
    , client_(client)
    , repository_(std::move(repository))
    , ref_(repository_.defaultBranch)
{
    using namespace import_from_git_dialog;
    setObjectName(QStringLiteral("importFromGitDialog"));
    setWindowTitle(QStringLiteral("Import from ") + repository_.name);
    auto* outer = titledDialogColumn(this);
    outer->setSpacing(12);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget(scroll);
    // 620 wide beside the dialog's margins and a scroll bar, narrowed only by a small window; it takes the
    // scroll bar's place while none shows.
    form->setMinimumWidth(dialogColumnWidth(parent, 620, 2 * 24 + 16));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // A failure line and a busy bar take the place of the label and combo box, which stay hidden
    // until the refs arrive.
    refFailure_ = coloured(QString(), red, form);
    refFailure_->hide();
    column->addWidget(refFailure_);
    refsLoading_ = thinBar(form);
    column->addWidget(refsLoading_);
    auto* refsLabel = AppText::label(QStringLiteral("Branch or tag"), AppText::bodySmall(), form);
    refs_ = new QComboBox(form);
    refs_->setAccessibleName(QStringLiteral("Branch or tag"));
    refsLabel->setBuddy(refs_);
    refsLabel->setObjectName(QStringLiteral("refsLabel"));
    refsLabel->hide();
    refs_->hide();
    column->addWidget(refsLabel);
    column->addSpacing(4);
    column->addWidget(refs_);
    // activated fires only on the user's choice, so the setCurrentIndex call in loadRefs does not
    // clear a preview. The item data holds the bare ref name without the "(branch)" or "(tag)"
    // suffix.
    connect(refs_, &QComboBox::activated, this, [this](int index) {
        ref_ = refs_->itemData(index).toString();
        clearPreview();
    });

    column->addSpacing(12);
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(12);
    auto* pathBox = new QVBoxLayout;
    pathBox->setSpacing(4);
    auto* pathLabel = AppText::label(QStringLiteral("Path to the Compose file"), AppText::bodySmall(), form);
    path_ = new QLineEdit(QStringLiteral("compose.yaml"), form);
    path_->setPlaceholderText(QStringLiteral("deploy/compose.yaml"));
    path_->setAccessibleName(QStringLiteral("Path to the Compose file"));
    pathLabel->setBuddy(path_);
    pathBox->addWidget(pathLabel);
    pathBox->addWidget(path_);
    pathRow->addLayout(pathBox, 1);
    previewButton_ = new QPushButton(QStringLiteral("Preview"), form);
    pathRow->addWidget(previewButton_, 0, Qt::AlignBottom);
    column->addLayout(pathRow);
    // textEdited, not textChanged: only the user's typing clears the preview.
    connect(path_, &QLineEdit::textEdited, this, [this] { clearPreview(); });
    connect(path_, &QLineEdit::returnPressed, this, [this] {
        // Enter is not blocked by the disabled Preview button, so a running preview or import is
        // checked here.
        if (!busy_)
            runDetached(loadPreview());
    });
    connect(previewButton_, &QPushButton::clicked, this, [this] { runDetached(loadPreview()); });

    previewBox_ = new QWidget(form);
    auto* previewLayout = new QVBoxLayout(previewBox_);
    previewLayout->setContentsMargins(0, 12, 0, 0);
    previewLayout->setSpacing(2);
    auto* linesHolder = new QWidget(previewBox_);
    previewLines_ = new QVBoxLayout(linesHolder);
    previewLines_->setContentsMargins(0, 0, 0, 0);
    previewLines_->setSpacing(2);
    previewLayout->addWidget(linesHolder);
    previewLayout->addSpacing(8);
    content_ = new QPlainTextEdit(previewBox_);
    content_->setReadOnly(true);
    content_->setFixedHeight(220);
    content_->setFont(AppText::mono(12).font);
    content_->setAccessibleName(QStringLiteral("File content"));
    previewLayout->addWidget(content_);
    previewLayout->addSpacing(12);
    auto* nameLabel
        = AppText::label(QStringLiteral("Name for the imported Compose file"), AppText::bodySmall(), previewBox_);
    name_ = new QLineEdit(previewBox_);
    name_->setAccessibleName(QStringLiteral("Name for the imported Compose file"));
    nameLabel->setBuddy(name_);
    previewLayout->addWidget(nameLabel);
    previewLayout->addSpacing(4);
    previewLayout->addWidget(name_);
    // textChanged also fires for the name loadPreview fills in, so Import is re-evaluated then
    // too.
    connect(name_, &QLineEdit::textChanged, this, [this] { update(); });
    previewBox_->hide();
    column->addWidget(previewBox_);
    // It opens high enough to grow for the preview downwards, where the user looks for it: the box, its
    // commit line and two lines of findings (more scroll).
    keepRoomToGrow(this, previewBox_, 3 * QFontMetrics(AppText::bodyMedium().font).lineSpacing());

    column->addSpacing(12);
    // In room kept for it: the error line and the buttons below do not move while a preview or an import runs.
    busyBar_ = busyStrip(form);
    column->addWidget(busyBar_);
    column->addSpacing(8);
    error_ = coloured(QString(), red, form);
    error_->setObjectName(QStringLiteral("dialogError"));
    keepLineForMessage(error_);
    error_->hide();
    column->addWidget(error_);
    column->addStretch(1);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    AppTheme::setRole(cancel_, "text");
    // The confirming role puts it last; the click runs the import, which closes the dialog itself.
    import_ = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    AppTheme::setRole(import_, "filled");
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(import_, &QPushButton::clicked, this, [this] { runDetached(import()); });
    outer->addWidget(buttons);
    // showDialog gives it the height of what it shows; it grows as the branches and a preview arrive.
    update();
    // Started after every widget exists; ref_ already holds the default branch, so a preview works
    // before the list arrives.
    runDetached(loadRefs());
}

QCoro::Task<void> ImportFromGitDialog::loadRefs()
{
    QPointer<ImportFromGitDialog> guard(this);
    const QString id = repository_.id;
    try {
        auto task = client_->listGitRefs(id);
        const GitRefs refs = co_await std::move(task);
        if (!guard)
            co_return;
        QStringList names;
        for (const GitRef& r : refs.branches)
            names << r.name;
        for (const GitRef& r : refs.tags)
            names << r.name;
        // If the default branch is not listed, the first branch (or the first tag if there are
        // none) is chosen. Example: default "main" with branches "master" and tag "v1" gives
        // "master". With no refs at all ref_ stays the default branch.
        if (!names.isEmpty() && !names.contains(ref_))
            ref_ = names.first();
        for (const GitRef& r : refs.branches)
            refs_->addItem(plainMenuText(r.name + QStringLiteral("  (branch)")), r.name);
        for (const GitRef& r : refs.tags)
            refs_->addItem(plainMenuText(r.name + QStringLiteral("  (tag)")), r.name);
        // findData gives -1 if ref_ is not an item, which leaves nothing selected.
        refs_->setCurrentIndex(refs_->findData(ref_));
        refsLoading_->hide();
        refs_->show();
        // The label is found by its object name because it is not kept in a member.
        if (auto* label = findChild<QLabel*>(QStringLiteral("refsLabel")))
            label->show();
    } catch (...) {
        if (!guard)
            co_return;
        refsLoading_->hide();
        refFailure_->setText(QStringLiteral("Couldn't list branches: ") + errorText(std::current_exception()));
        refFailure_->show();
    }
    update();
}

void ImportFromGitDialog::clearPreview()
{
    preview_.reset();
    showPreview();
}

void ImportFromGitDialog::showPreview()
{
    using namespace import_from_git_dialog;
    // takeAt(0) until it returns null removes each line of the previous preview, deleting both its
    // label and its layout item.
    while (QLayoutItem* item = previewLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    previewBox_->setVisible(preview_.has_value());
    if (preview_) {
        const ComposeParseResult& parse = preview_->parse;
        // Example with services web and db: "Commit <short commit> • valid Compose file •
        // services: web, db".
        QString line = QStringLiteral("Commit ") + shortCommit(preview_->commit) + QStringLiteral(" • ")
            + (parse.valid ? QStringLiteral("valid Compose file") : QStringLiteral("invalid"));
        if (!parse.serviceNames.isEmpty())
            line += QStringLiteral(" • services: ") + parse.serviceNames.join(QStringLiteral(", "));
        QWidget* holder = previewLines_->parentWidget();
        // Shown at once rather than with the next event, so that the dialog grows for them below.
        const auto add = [this, holder](const QString& text, const QColor& color) {
            QLabel* label = coloured(text, color, holder);
            previewLines_->addWidget(label);
            label->show();
        };
        // The summary line is green when the file is valid and red when not; errors follow in red
        // and warnings in amber, one line each.
        add(line, parse.valid ? green : red);
        for (const QString& e : parse.errors)
            add(QStringLiteral("• ") + e, red);
        for (const QString& w : parse.warnings)
            add(QStringLiteral("• ") + w, amber);
        // The content is only replaced when there is a preview; otherwise the box is hidden with
        // its old text.
        content_->setPlainText(preview_->content);
    }
    update();
}

void ImportFromGitDialog::update()
{
    previewButton_->setEnabled(!busy_);
    busyBar_->setVisible(busy_);
    // Import needs an idle dialog, a preview that parsed as valid, and a name that is not blank.
    import_->setEnabled(!busy_ && preview_ && preview_->parse.valid && !name_->text().trimmed().isEmpty());
    // Before showDialog shows the dialog, the constructor's call only sets the buttons and does
    // not resize.
    if (isVisible())
        growDialogToContent(this);
}

void ImportFromGitDialog::setError(const QString& text)
{
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

QCoro::Task<void> ImportFromGitDialog::loadPreview()
{
    QPointer<ImportFromGitDialog> guard(this);
    // busy_ is set before showPreview, whose update() then disables Preview and Import and shows
    // the bar while the request runs.
    busy_ = true;
    setError(QString());
    preview_.reset();
    showPreview();
    const QString id = repository_.id;
    // The inputs are captured before the await, so edits during the request do not change what is
    // asked for.
    const QString path = path_->text().trimmed();
    const QString ref = ref_;
    try {
        auto task = client_->previewGitFile(id, path, ref);
        GitFilePreview preview = co_await std::move(task);
        if (!guard)
            co_return;
        preview_ = std::move(preview);
        // A name the user has typed survives later previews; only a blank name is filled in.
        if (name_->text().trimmed().isEmpty())
            name_->setText(defaultName(path, repository_.name));
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        setError(errorMessage(e));
    }
    // Errors leave preview_ empty, so Import stays disabled after a failed preview.
    busy_ = false;
    showPreview();
}

QCoro::Task<void> ImportFromGitDialog::import()
{
    QPointer<ImportFromGitDialog> guard(this);
    busy_ = true;
    // The import changes the Compose files: it is not left to finish unseen behind a closed dialog.
    open_ = DialogHold(this);
    // Cancel is off so the dialog cannot be rejected while the server is creating the file.
    cancel_->setEnabled(false);
    setError(QString());
    update();
    const QString id = repository_.id;
    const QString name = name_->text().trimmed();
    const QString path = path_->text().trimmed();
    const QString ref = ref_;
    try {
        auto task = client_->importGitComposeFile(id, name, path, ref);
        ComposeFile file = co_await std::move(task);
        if (!guard)
            co_return;
        // imported_ holds the created file for the caller, set before accept() closes the dialog.
        imported_ = std::move(file);
        busy_ = false;
        // The hold is released before accept(), just as on the failure path below.
        open_.reset();
        accept();
        // Returns here so the failure cleanup below never runs on an accepted dialog.
        co_return;
    } catch (const std::exception& e) {
        if (!guard)
            co_return;
        setError(errorMessage(e));
    }
    // After a failure the dialog stays open with the error; Cancel comes back, and update()
    // enables Import again if the preview is still valid and the name is not blank.
    busy_ = false;
    open_.reset();
    cancel_->setEnabled(true);
    update();
}
