/*
 * Builds and drives the pull sheet: a scrolling column of fields above a fixed foot that holds the
 * refusal text and the buttons. Typing in the search restarts a single-shot timer whose timeout
 * runs search, which fills the result list. Clicking or activating a result runs selectImage,
 * which puts the name in the image field and loads tag chips that write into the tag field. Pull,
 * or Return in the image or tag field, runs submit, which pulls image:tag with the registry from
 * chosenRegistry and accepts the sheet on success. Each coroutine keeps a QPointer to the sheet
 * and touches no widget after an await once the sheet is gone.
 */
#include "features/images/pull_image_sheet.h"

#include "api/api_exception.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "theme/app_icons.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/busy_strip.h"
#include "widgets/column_scroll_area.h"
#include "widgets/flow_layout.h"
#include "widgets/message_room.h"
#include "widgets/plain_text.h"
#include "widgets/press_guard.h"
#include "widgets/progress_spinner.h"
#include "widgets/server_picker.h"
#include "widgets/show_dialog.h"
#include "widgets/status_tone.h"
#include "widgets/text_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace pull_image_sheet {
namespace {

// A search starts 400 ms after the last change to the search text, so typing "ngi" quickly and
// then pausing sends one search for "ngi", not three.
constexpr int debounceMs = 400;
// At most 30 tag chips are shown; showTags drops the rest of the list.
constexpr int maxTags = 30;
// Item data roles through which showResults hands each result's description and official flag to
// ResultDelegate.
constexpr int descriptionRole = Qt::UserRole + 1;
constexpr int officialRole = Qt::UserRole + 2;

// A search result: the name, its description on one line below, a verified badge for official images.
class ResultDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows with a description are 48 pixels tall to fit two lines, and those without are 36; the
    // width follows the list.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool described = !index.data(descriptionRole).toString().isEmpty();
        return {option.rect.width(), described ? 48 : 36};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& c = AppTheme::current().colors;
        p->save();
        // Hover and keyboard focus share one highlight; the base delegate's painting is not
        // called, so selection draws nothing of its own.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            p->fillRect(option.rect, c.surfaceContainerHighest);
        const bool official = index.data(officialRole).toBool();
        // The text keeps 12 pixels from the left and 4 from the top and bottom. On official rows
        // it keeps 36 from the right, which holds the 16-pixel badge drawn from right minus 28 to
        // right minus 12.
        const QRect text = option.rect.adjusted(12, 4, official ? -36 : -12, -4);
        const QString description = index.data(descriptionRole).toString();
        const TextStyle title = AppText::bodyMedium().withColor(c.onSurface);
        const TextStyle sub = AppText::bodySmall().withColor(c.onSurfaceVariant);
        const int h1 = QFontMetrics(title.font).height();
        const int h2 = description.isEmpty() ? 0 : QFontMetrics(sub.font).height();
        // The title and the optional description are centred together. In a 48-pixel row the text
        // box is 40 tall, so with lines of 20 and 16 pixels the title starts 2 pixels below its
        // top.
        const int top = text.top() + (text.height() - h1 - h2) / 2;
        p->setFont(title.font);
        p->setPen(title.color);
        p->drawText(QRect(text.left(), top, text.width(), h1), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(title.font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        if (h2 > 0) {
            p->setFont(sub.font);
            p->setPen(sub.color);
            p->drawText(QRect(text.left(), top + h1, text.width(), h2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(sub.font).elidedText(description, Qt::ElideRight, text.width()));
        }
        if (official) {
            // The badge pixmap is rendered at the painting device's pixel ratio so it matches
            // scaled screens; without a device 1.0 is used.
            const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
            p->drawPixmap(QRect(option.rect.right() - 28, option.rect.center().y() - 8, 16, 16),
                AppIcons::pixmap(AppIcons::Ref("verified"), c.primary, 16, dpr));
        }
        p->restore();
    }
};

} // namespace
} // namespace pull_image_sheet

PullImageSheet::PullImageSheet(
    ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName, QWidget* parent)
    : QDialog(parent)
    , client_(client)
{
    using namespace pull_image_sheet;
    const ColorScheme& c = AppTheme::current().colors;
    setWindowTitle(QStringLiteral("Pull image"));
    setObjectName(QStringLiteral("pullImageSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page_ = page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);
    column->addWidget(AppText::label(QStringLiteral("Pull image"), AppText::titleLarge(), page));

    server_ = new ServerPicker(client_, std::move(serverId), std::move(serverName), page);
    server_->setObjectName(QStringLiteral("serverPicker"));
    column->addWidget(server_);

    // The first entry stands for Docker Hub and carries an empty id, the same id chosenRegistry
    // gives while the row is hidden. loadRegistries appends the configured registries after it.
    registries_ = new QComboBox;
    registries_->setObjectName(QStringLiteral("registryBox"));
    registries_->addItem(QStringLiteral("Docker Hub (public)"), QString());
    registryRow_ = ServerPicker::labelled(QStringLiteral("Registry (blank = Docker Hub)"), registries_, page);
    registryRow_->hide();
    column->addWidget(registryRow_);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    search_ = new TextField(QStringLiteral("Search registry"), page);
    search_->setObjectName(QStringLiteral("searchRegistry"));
    search_->edit()->addAction(AppIcons::icon(AppIcons::Ref("search"), c.onSurfaceVariant), QLineEdit::LeadingPosition);
    searchRow->addWidget(search_, 1);
    searchSpinner_ = new ProgressSpinner(16, page);
    // The field does not narrow under the pointer as a search starts.
    keepPlaceWhenHidden(searchSpinner_);
    searchSpinner_->hide();
    searchRow->addWidget(searchSpinner_, 0, Qt::AlignBottom);
    column->addLayout(searchRow);

    results_ = new QListWidget(page);
    results_->setObjectName(QStringLiteral("searchResults"));
    results_->setItemDelegate(new ResultDelegate(results_));
    results_->setMaximumHeight(200);
    results_->setMouseTracking(true);
    results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    results_->setStyleSheet(QStringLiteral("QListWidget#searchResults { border: 1px solid %1; border-radius: 4px; }")
                                .arg(c.outlineVariant.name()));
    results_->hide();
    column->addWidget(results_);
    // A click and a keyboard activation both pick the result, running selectImage with the
    // repository name shown in the row.
    connect(results_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { runDetached(selectImage(item->text())); });
    connect(results_, &QListWidget::itemActivated, this,
        [this](QListWidgetItem* item) { runDetached(selectImage(item->text())); });

    image_ = new TextField(QStringLiteral("Image"), page);
    image_->setObjectName(QStringLiteral("imageField"));
    image_->edit()->setPlaceholderText(QStringLiteral("e.g. nginx or registry.example.com/team/app"));
    column->addWidget(image_);

    // Between the image and its tags, in room kept for it: the tag field does not move while tags load.
    tagsLoading_ = busyStrip(page);
    column->addWidget(tagsLoading_);
    tagChips_ = new QWidget(page);
    tagChips_->setObjectName(QStringLiteral("tagChips"));
    tagFlow_ = new FlowLayout(tagChips_, 8, 4);
    tagFlow_->setContentsMargins(0, 0, 0, 0);
    tagChips_->hide();
    column->addWidget(tagChips_);

    tag_ = new TextField(QStringLiteral("Tag"), page);
    tag_->setObjectName(QStringLiteral("tagField"));
    // The tag starts as "latest", so an image picked without touching the tag pulls that tag.
    tag_->edit()->setText(QStringLiteral("latest"));
    column->addWidget(tag_);
    // Typing into the tag field checks the chip whose text equals it and unchecks all others, so a
    // typed tag that matches a chip shows that chip as chosen.
    connect(tag_->edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        for (auto* chip : tagChips_->findChildren<QPushButton*>())
            chip->setChecked(chip->text() == text);
    });

    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    // The refusal and the buttons stay at the sheet's bottom edge while the fields above them scroll: what
    // appears among the fields (results, tags) moves neither of them, and a refusal takes room from the
    // fields rather than pushing the buttons.
    foot_ = new QWidget(this);
    auto* foot = new QVBoxLayout(foot_);
    foot->setContentsMargins(16, 4, 16, 16);
    foot->setSpacing(12);
    error_ = AppText::label(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), foot_);
    error_->setObjectName(QStringLiteral("pullError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();
    foot->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), foot_);
    AppTheme::setRole(cancel_, "text");
    // No button is auto-default, so a Return pressed in a field is not taken by a dialog button;
    // Return is wired to the fields explicitly below.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    pullSpinner_ = new ProgressSpinner(16, foot_);
    // "Cancel" beside it does not move when the pull starts.
    keepPlaceWhenHidden(pullSpinner_);
    pullSpinner_->hide();
    buttons->addWidget(pullSpinner_);
    pull_ = new QPushButton(QStringLiteral("Pull"), foot_);
    pull_->setObjectName(QStringLiteral("pullButton"));
    AppTheme::setRole(pull_, "filled");
    pull_->setIcon(AppIcons::icon(AppIcons::Ref("download"), c.onPrimary));
    pull_->setIconSize(QSize(18, 18));
    pull_->setAutoDefault(false);
    buttons->addWidget(pull_);
    foot->addLayout(buttons);
    outer->addWidget(foot_);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The Pull button and Return in the image or tag field all run submit, whose pulling_ check
    // lets only the first of them start a pull.
    connect(pull_, &QPushButton::clicked, this, [this] { runDetached(submit()); });
    connect(image_->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(submit()); });
    connect(tag_->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(submit()); });

    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    // Runs the search at once. Stopping the timer keeps a pending timeout from searching a second
    // time, and a blank query clears and hides the results without a request.
    auto searchNow = [this] {
        debounce_.stop();
        const QString query = search_->text().trimmed();
        if (query.isEmpty()) {
            showResults({});
            return;
        }
        runDetached(search(query, chosenRegistry()));
    };
    // Each change restarts the timer, so only a pause in typing reaches searchNow.
    connect(search_->edit(), &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    connect(&debounce_, &QTimer::timeout, this, searchNow);
    // Return in the search searches at once; it does not pull.
    connect(search_->edit(), &QLineEdit::returnPressed, this, searchNow);
    keepReturnInField(search_->edit());
    // Registries load only after every widget exists, since their answer fills registries_ and
    // shows registryRow_.
    runDetached(loadRegistries());
}

QSize PullImageSheet::sizeHint() const
{
    // Wrapping chips make the content's height depend on the sheet's width.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Before the sheet is shown, its own width is not final, so the parent window's width is used
    // instead. With neither width, the page's plain size hint is used.
    const int width = isVisible() ? this->width() : (window ? window->width() : 0);
    int height = width > 0 ? heightAtWidth(page_, width) : page_->sizeHint().height();
    // The sheet keeps its height while it is open: it opens with room for what appears later (the
    // registries, the search results), so that they seldom need a scroll.
    const int spacing = page_->layout()->spacing();
    // A hidden registry row or result list still counts, capped at its maximum height, plus the
    // layout spacing. A hidden result list adds at most 200 + 12 pixels, so the sheet does not
    // grow when results appear.
    for (const QWidget* later : {registryRow_, static_cast<QWidget*>(results_)})
        if (later->isHidden())
            height += std::min(later->sizeHint().height(), later->maximumHeight()) + spacing;
    // The foot sits outside the scrolling page, so its height is added; the width stays the
    // dialog's own hint.
    return {QDialog::sizeHint().width(), height + foot_->sizeHint().height() + 4};
}

QString PullImageSheet::chosenRegistry() const
{
    // While no registry is offered, the combo box is ignored and an empty id is sent, as for the
    // "Docker Hub (public)" entry.
    return registryRow_->isHidden() ? QString() : registries_->currentData().toString();
}

QCoro::Task<void> PullImageSheet::loadRegistries()
{
    QPointer<PullImageSheet> guard(this);
    try {
        auto request = client_->listRegistries();
        const QList<Registry> list = co_await std::move(request);
        // An empty list keeps the registry row hidden, and a sheet closed during the request is
        // left alone.
        if (!guard || list.isEmpty())
            co_return;
        for (const Registry& r : list)
            registries_->addItem(r.name, r.id);
        registryRow_->show();
    } catch (...) {
        // No registry to offer: searches and pulls go to Docker Hub.
    }
}

void PullImageSheet::showResults(const QList<RegistrySearchResult>& list)
{
    results_->clear();
    for (const RegistrySearchResult& r : list) {
        // The item text is the repository name that selectImage later receives; the description
        // and the official flag ride along in the delegate's roles.
        auto* item = new QListWidgetItem(r.name, results_);
        item->setData(pull_image_sheet::descriptionRole, r.description);
        item->setData(pull_image_sheet::officialRole, r.official);
        item->setToolTip(plainToolTip(r.description));
    }
    // An empty list hides the box, which sizeHint then counts as room kept for later.
    results_->setVisible(!list.isEmpty());
}

QCoro::Task<void> PullImageSheet::search(QString query, QString registryId)
{
    QPointer<PullImageSheet> guard(this);
    // searching_ is what isSearching reports. It and the spinner are reset only while the sheet
    // still exists.
    searching_ = true;
    searchSpinner_->show();
    try {
        auto request = client_->searchRegistries(query, registryId);
        const QList<RegistrySearchResult> list = co_await std::move(request);
        if (guard)
            showResults(list);
    } catch (...) {
        // A failed search keeps the earlier results.
    }
    if (guard) {
        searching_ = false;
        searchSpinner_->hide();
    }
}

void PullImageSheet::showTags(const QStringList& tags)
{
    // Chips from a previous image are deleted first. The tag text at this moment decides which new
    // chip starts checked.
    for (auto* chip : tagChips_->findChildren<QPushButton*>())
        delete chip;
    const QString current = tag_->edit()->text();
    for (qsizetype i = 0; i < std::min<qsizetype>(tags.size(), pull_image_sheet::maxTags); ++i) {
        auto* chip = new QPushButton(tags[i], tagChips_);
        AppTheme::setRole(chip, "chip");
        chip->setCheckable(true);
        chip->setChecked(tags[i] == current);
        chip->setAutoDefault(false);
        const QString tag = tags[i];
        connect(chip, &QPushButton::clicked, this, [this, tag] {
            // A checkable chip flips its own state when clicked, so clicking the chip already
            // chosen would uncheck it. The loop below rechecks it whether or not the text changed.
            tag_->edit()->setText(tag);
            // Single choice: the text change sets every chip, this one included.
            for (auto* c : tagChips_->findChildren<QPushButton*>())
                c->setChecked(c->text() == tag);
        });
        tagFlow_->addWidget(chip);
    }
    // The chip area shows whenever any tag came back, even when more than 30 were cut.
    tagChips_->setVisible(!tags.isEmpty());
}

QCoro::Task<void> PullImageSheet::selectImage(QString name)
{
    QPointer<PullImageSheet> guard(this);
    // The pick replaces the image text and clears the results and the old chips before the
    // request, so chips of the previous image do not stay beside the new name while tags load.
    image_->edit()->setText(name);
    showResults({});
    showTags({});
    loadingTags_ = true;
    tagsLoading_->show();
    QStringList tags;
    try {
        // Tags are listed in the registry chosen now. A failed request leaves the list empty,
        // which keeps the chip area hidden.
        const QString registryId = chosenRegistry();
        auto request = client_->listImageTags(name, registryId);
        tags = co_await std::move(request);
    } catch (...) {
        // No tags are offered.
    }
    if (!guard)
        co_return;
    showTags(tags);
    loadingTags_ = false;
    tagsLoading_->hide();
}

void PullImageSheet::setError(const std::optional<QString>& text)
{
    // Without a text, the label is emptied and hidden; any text, even an empty one, shows it.
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

void PullImageSheet::setPulling(bool on)
{
    pulling_ = on;
    // Pulling keeps a DialogHold of the sheet in open_, which the wait of Cancel, Esc and the
    // close button during a pull rests on. Leaving pulling puts a default hold in its place.
    open_ = on ? DialogHold(this) : DialogHold();
    cancel_->setEnabled(!on);
    pull_->setEnabled(!on);
    pull_->setText(on ? QStringLiteral("Pulling…") : QStringLiteral("Pull"));
    // The download icon is dropped while pulling, leaving the spinner beside the button as the
    // sign of progress.
    pull_->setIcon(on ? QIcon() : AppIcons::icon(AppIcons::Ref("download"), AppTheme::current().colors.onPrimary));
    pullSpinner_->setVisible(on);
}

QCoro::Task<void> PullImageSheet::submit()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // A second Pull or Return during a pull returns here without a request.
    if (pulling_)
        co_return;
    // The server id is read before the check, but it is dereferenced only after checkServerAndName
    // has passed.
    const std::optional<QString> serverId = server_->serverId();
    const QString image = image_->text().trimmed();
    const QString tag = tag_->text().trimmed();
    if (!checkServerAndName(server_, image_, QStringLiteral("Server and image are required")))
        co_return;
    QPointer<PullImageSheet> guard(this);
    setPulling(true);
    setError(std::nullopt);
    // The reference is the image text and the tag as typed; an image text that names a tag of its own
    // is refused by the control plane, and the refusal is shown.
    const QString ref = tag.isEmpty() ? image : image + QLatin1Char(':') + tag;
    const QString registryId = chosenRegistry();
    try {
        auto request = client_->pullImage(*serverId, ref, registryId);
        const ImageOpResult result = co_await std::move(request);
        if (!guard)
            co_return;
        if (result.success) {
            // Pulling ends before accept, so the sheet is no longer held open when accept closes
            // it. This is the only place the sheet reports success.
            setPulling(false);
            accept();
            co_return;
        }
        // A refusal without an error text reads "Pull failed"; every field keeps its value for
        // another try.
        setError(result.error.value_or(QStringLiteral("Pull failed")));
    } catch (...) {
        if (!guard)
            co_return;
        // An exception from the request or the await shows its errorText in the same red label.
        setError(errorText(std::current_exception()));
    }
    // Both failure paths end here; the success path has already left pulling state and returned.
    if (guard)
        setPulling(false);
}

QCoro::Task<bool> showPullImageDialog(
    QWidget* context, ApiClient* client, std::optional<QString> serverId, std::optional<QString> serverName)
{
    // The sheet deletes itself once closed. The task yields true only for Accepted, which submit
    // gives after a successful pull.
    auto* sheet = new PullImageSheet(client, std::move(serverId), std::move(serverName), context);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto shown = showBottomSheet(sheet);
    co_return co_await std::move(shown) == QDialog::Accepted;
}
