/*
 * Builds the detail page for one image: a scrolling column with an optional dangling-image banner,
 * an overview card, an update-check row, a vulnerability-scan row and an inspection area. The
 * constructor lays out every widget, then starts detached coroutines: inspect always, and
 * lookUpScan only for a tagged image. Each coroutine holds a QPointer to the screen and touches
 * widgets only while it is still alive after an await. Results replace placeholder pages in two
 * stacked widgets, detailArea_ and scanArea_. The checking_ and scanning_ flags, set through
 * setChecking and setScanning, keep at most one update check and one scan running at a time.
 */
#include "features/images/image_detail_screen.h"

#include "api/api_exception.h"
#include "api/images_api.h"
#include "api/run_detached.h"
#include "models/formatters.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/flow_layout.h"
#include "widgets/note_card.h"
#include "widgets/press_guard.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_bar.h"
#include "widgets/status_tone.h"
#include "widgets/value_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace image_detail_screen {
namespace {

// Cap on the finding rows listed under a scan summary: a scan with 35 vulnerabilities lists its
// first 20, while the severity chips still count all 35.
constexpr int shownFindings = 20;
// The part of a row's 160-pixel label box that keeps its key clear of the value.
constexpr int keyGap = 12;

// Plain text format keeps a tag or value containing "<" from being read as rich text; word wrap
// lets long values grow the row in height rather than in width.
QLabel* text(const QString& value, const TextStyle& style, QWidget* parent)
{
    auto* label = AppText::label(value, style, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A row with an empty label puts its value across the full row width; this is how the "No layer
// information" and "No environment variables" placeholders are shown.
struct Row {
    QString label;
    QString value;
};

// A card of rows: the title (when there is one), 8 below it the rows, each a label in a box 160 wide in
// weight 600 (when there is one) and the value in the monospaced font. A key wider than its box (a label
// key such as "org.opencontainers.image.source") wraps in it, clear of the value; a value wraps, inside
// a digest too.
QFrame* section(const QString& title, const QList<Row>& rows, QWidget* parent)
{
    auto* card = new QFrame(parent);
    AppTheme::setRole(card, "card");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    // Without a title the rows start at the card's top margin, with no 8-pixel gap.
    if (!title.isEmpty()) {
        column->addWidget(text(title, AppText::titleSmall(), card));
        column->addSpacing(8);
    }
    const TextStyle labelStyle = AppText::bodyMedium().withWeight(600);
    const TextStyle valueStyle = AppText::mono(13).withColor(AppTheme::current().colors.onSurface);
    for (const Row& r : rows) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(0);
        if (!r.label.isEmpty()) {
            auto* name = new ValueLabel(r.label, labelStyle, card);
            // The key column is 148 wide and is followed by 12 of spacing, so every value in every
            // card starts 160 pixels in and the values line up.
            name->setColumnWidth(160 - keyGap);
            line->addWidget(name, 0, Qt::AlignTop);
            line->addSpacing(keyGap);
        }
        // Stretch 1 gives the value all the width the key leaves, so that is where its wrapping
        // happens.
        line->addWidget(new ValueLabel(r.value, valueStyle, card), 1, Qt::AlignTop);
        column->addLayout(line);
    }
    return card;
}

QLabel* heading(const QString& title, QWidget* parent)
{
    return text(title, AppText::titleSmall(), parent);
}

// Auto-default is turned off so the button never becomes a default button that an Enter press
// would trigger.
QPushButton* textButton(const QString& label, const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    AppTheme::setRole(button, "text");
    button->setIcon(AppIcons::icon(AppIcons::Ref(icon), AppTheme::current().colors.primary));
    button->setIconSize(QSize(16, 16));
    button->setAutoDefault(false);
    return button;
}

// The object name scopes the style sheet selector to this label alone. With a colour, the text
// takes that colour and the background takes the same colour at alpha 0.15 (38 of 255), written as
// #AARRGGBB. Without a colour, the chip is only outlined.
QLabel* chip(const QString& label, const std::optional<QColor>& color, QWidget* parent)
{
    auto* c = new QLabel(label, parent);
    c->setObjectName(QStringLiteral("scanChip"));
    c->setTextFormat(Qt::PlainText);
    AppText::apply(c, AppText::labelLarge());
    if (color) {
        QColor fill = *color;
        fill.setAlphaF(0.15);
        c->setStyleSheet(QStringLiteral("QLabel#scanChip { color: %1; background: %2; border-radius: 8px; "
                                        "padding: 4px 10px; }")
                             .arg(color->name(), fill.name(QColor::HexArgb)));
    } else {
        c->setStyleSheet(QStringLiteral("QLabel#scanChip { border: 1px solid %1; border-radius: 8px; "
                                        "padding: 4px 10px; }")
                             .arg(AppTheme::current().colors.outlineVariant.name()));
    }
    return c;
}

QLabel* dot(const QColor& color, QWidget* parent)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so at ratio 2 a 20×20 pixmap
    // is drawn as a sharp 10×10 circle. The parent must not be null, because it is read here.
    const qreal dpr = parent->devicePixelRatioF();
    QPixmap pm(QSize(10, 10) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, 10, 10));
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(pm);
    label->setFixedSize(10, 10);
    return label;
}

// Wraps inner in a box with 8 pixels above and below, centred in both directions.
QWidget* centred(QWidget* inner, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    return box;
}

} // namespace
} // namespace image_detail_screen

QColor severityColor(const QString& severity)
{
    // Lower-cased first, so "Critical" and "CRITICAL" both take the failed tone; an empty or
    // unrecognised severity falls through to neutral.
    const QString s = severity.toLower();
    if (s == QLatin1String("critical"))
        return toneColor(StatusTone::Failed);
    if (s == QLatin1String("high") || s == QLatin1String("medium"))
        return toneColor(StatusTone::Warning);
    if (s == QLatin1String("low"))
        return QColor::fromRgba(0xFF607D8B);
    return toneColor(StatusTone::Neutral);
}

QString vulnerabilitySubtitle(const Vulnerability& v)
{
    // With no fixed version the title is returned as it is, possibly empty; showScan then leaves
    // out the second line entirely.
    if (v.fixedVersion.isEmpty())
        return v.title;
    return (v.title.isEmpty() ? QString() : v.title + QStringLiteral(" — ")) + QStringLiteral("fixed in ")
        + v.fixedVersion;
}

std::pair<QString, QString> splitEnvEntry(const QString& entry)
{
    // Splits at the first "=" only: "PATH=/a=b" gives ("PATH", "/a=b"), "A=" gives ("A", "") and
    // "FOO" gives ("FOO", "").
    const qsizetype at = entry.indexOf(QLatin1Char('='));
    if (at < 0)
        return {entry, QString()};
    return {entry.left(at), entry.mid(at + 1)};
}

ImageDetailScreen::ImageDetailScreen(ApiClient* client, ImageSummary image, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , image_(std::move(image))
{
    using namespace image_detail_screen;
    const ColorScheme& c = AppTheme::current().colors;
    const QColor amber = toneColor(StatusTone::Warning);
    // Whether the image has any tag decides the app bar title, the Tags row, whether the update
    // check is enabled and whether a scan area exists at all.
    const bool tagged = !image_.repoTags.isEmpty();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(this, tagged ? image_.repoTags.first() : image_.shortId(), true));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("imageDetailPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // The banner text uses a fixed dark colour rather than a theme colour, so it stays readable on
    // the amber fill in any theme.
    if (image_.dangling) {
        auto* banner = noteCard(amber, "warning", QColor(0x1B, 0x1B, 0x1B),
            QStringLiteral("This is a dangling image (no tags reference it)."),
            AppText::bodyMedium().withColor(QColor(0x1B, 0x1B, 0x1B)), page);
        banner->setObjectName(QStringLiteral("danglingBanner"));
        banner->setStyleSheet(QStringLiteral("QFrame#danglingBanner { background: %1; border-radius: 12px; }")
                                  .arg(amber.name(QColor::HexArgb)));
        column->addWidget(banner);
        column->addSpacing(16);
    }

    QList<Row> overview{{QStringLiteral("Server"), image_.serverName}, {QStringLiteral("Id"), image_.shortId()}};
    if (tagged)
        overview.append({QStringLiteral("Tags"), image_.repoTags.join(QStringLiteral(", "))});
    QString created;
    // Reading or formatting the creation time can throw; the error is caught here and shown as a
    // dash so that building the screen still succeeds.
    try {
        created = formatExactTimestamp(image_.createdAt().toLocalTime());
    } catch (const std::exception&) {
        created = QStringLiteral("—");
    }
    overview.append({QStringLiteral("Size"), formatBytes(image_.sizeBytes)});
    overview.append({QStringLiteral("Created"), created});
    overview.append({QStringLiteral("Containers using this image"), QString::number(image_.containersCount)});
    column->addWidget(section(QStringLiteral("Overview"), overview, page));
    column->addSpacing(16);

    auto* updatesRow = new QHBoxLayout;
    updatesRow->addWidget(heading(QStringLiteral("Updates"), page), 1);
    checkSpinner_ = new ProgressSpinner(14, page);
    checkSpinner_->hide();
    updatesRow->addWidget(checkSpinner_);
    check_ = textButton(QStringLiteral("Check for newer image"), "update", page);
    check_->setObjectName(QStringLiteral("checkForUpdate"));
    check_->setEnabled(tagged);
    updatesRow->addWidget(check_);
    column->addLayout(updatesRow);
    // The slot starts out empty; checkForUpdate later puts its result card here, under the Updates
    // heading.
    updateSlot_ = new QVBoxLayout;
    updateSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(updateSlot_);
    // runDetached starts the coroutine without waiting on it, so the click handler returns at once
    // while the request is in flight.
    connect(check_, &QPushButton::clicked, this, [this] { runDetached(checkForUpdate()); });

    column->addSpacing(16);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(heading(QStringLiteral("Vulnerability scan"), page), 1);
    scanSpinner_ = new ProgressSpinner(14, page);
    scanSpinner_->hide();
    scanRow->addWidget(scanSpinner_);
    scan_ = textButton(QStringLiteral("Scan now"), "shield", page);
    scan_->setObjectName(QStringLiteral("scanNow"));
    scanRow->addWidget(scan_);
    column->addLayout(scanRow);
    connect(scan_, &QPushButton::clicked, this, [this] { runDetached(runScan()); });
    // Starts hidden and empty; runScan fills it with a dangling-image message or a scan failure
    // and clears it when a new scan begins.
    scanError_ = text(QString(), AppText::bodyMedium().withColor(toneColor(StatusTone::Failed)), page);
    scanError_->setObjectName(QStringLiteral("scanError"));
    scanError_->setContentsMargins(0, 4, 0, 0);
    scanError_->hide();
    column->addWidget(scanError_);

    // Page order matters: page 0 is the busy bar shown while lookUpScan runs, and page 1 is "No
    // scan recorded yet.", which showScan selects by index 1. Summary pages are added after these
    // two.
    if (tagged) {
        scanArea_ = new QStackedWidget(page);
        scanArea_->setObjectName(QStringLiteral("scanArea"));
        auto* bar = new QProgressBar(scanArea_);
        // A range of 0 to 0 makes the bar an indeterminate busy indicator.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        auto* barBox = new QWidget(scanArea_);
        auto* barLayout = new QVBoxLayout(barBox);
        barLayout->setContentsMargins(0, 8, 0, 8);
        barLayout->addWidget(bar);
        scanArea_->addWidget(barBox);
        auto* none = text(QStringLiteral("No scan recorded yet."), AppText::bodyMedium(), scanArea_);
        none->setObjectName(QStringLiteral("noScan"));
        none->setContentsMargins(0, 8, 0, 0);
        scanArea_->addWidget(none);
        column->addWidget(scanArea_);
        runDetached(lookUpScan());
    }

    column->addSpacing(16);
    detailArea_ = new QStackedWidget(page);
    detailArea_->setObjectName(QStringLiteral("inspection"));
    // Page 0 shows a spinner until inspect adds and selects the detail page or an error page.
    detailArea_->addWidget(centred(new ProgressSpinner(36), detailArea_));
    column->addWidget(detailArea_);
    column->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);
    Q_UNUSED(c);
    runDetached(inspect());
}

QCoro::Task<void> ImageDetailScreen::inspect()
{
    // The request is created before the await and the guard is checked after it, because the
    // screen can be destroyed while the call is pending.
    QPointer<ImageDetailScreen> guard(this);
    try {
        auto request = client_->inspectImage(image_.serverId, image_.id);
        const ImageDetail detail = co_await std::move(request);
        if (guard)
            showDetail(detail);
    } catch (...) {
        // If the screen is gone, detailArea_ is gone with it, so the coroutine returns without
        // touching any widget.
        if (!guard)
            co_return;
        auto* failed = image_detail_screen::text(
            QStringLiteral("Failed to load image detail: ") + errorText(std::current_exception()),
            AppText::bodyMedium(), detailArea_);
        failed->setObjectName(QStringLiteral("detailError"));
        detailArea_->addWidget(failed);
        detailArea_->setCurrentWidget(failed);
    }
}

void ImageDetailScreen::showDetail(const ImageDetail& d)
{
    using namespace image_detail_screen;
    // The new page is added alongside the spinner page and selected, so the spinner is left in the
    // stack but no longer shown.
    auto* box = new QWidget(detailArea_);
    box->setObjectName(QStringLiteral("inspected"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(section(QStringLiteral("Platform"),
        {{QStringLiteral("Architecture"), d.architecture}, {QStringLiteral("OS"), d.os},
            {QStringLiteral("Layers"), QString::number(d.layers.size())}},
        box));
    column->addSpacing(16);

    column->addWidget(heading(QStringLiteral("Layers"), box));
    column->addSpacing(8);
    QList<Row> layers;
    // Layers are numbered from 1 in their list order, each showing its digest, which the
    // monospaced value wraps.
    for (int i = 0; i < d.layers.size(); ++i)
        layers.append({QStringLiteral("Layer ") + QString::number(i + 1), d.layers[i].digest});
    if (layers.isEmpty())
        layers.append({QString(), QStringLiteral("No layer information")});
    column->addWidget(section(QString(), layers, box));
    column->addSpacing(16);

    // The Labels section is left out entirely when there are no labels, whereas empty layers and
    // environment lists get a placeholder row.
    if (!d.labels.isEmpty()) {
        column->addWidget(heading(QStringLiteral("Labels"), box));
        column->addSpacing(8);
        QList<Row> labels;
        for (const auto& [key, value] : d.labels.pairs())
            labels.append({key, value});
        column->addWidget(section(QString(), labels, box));
        column->addSpacing(16);
    }

    column->addWidget(heading(QStringLiteral("Environment variables"), box));
    column->addSpacing(8);
    QList<Row> env;
    for (const QString& entry : d.env) {
        const auto [name, value] = splitEnvEntry(entry);
        env.append({name, value});
    }
    if (env.isEmpty())
        env.append({QString(), QStringLiteral("No environment variables")});
    column->addWidget(section(QString(), env, box));
    detailArea_->addWidget(box);
    detailArea_->setCurrentWidget(box);
}

QCoro::Task<void> ImageDetailScreen::lookUpScan()
{
    QPointer<ImageDetailScreen> guard(this);
    std::optional<ScanResult> scan;
    try {
        // Called only from the constructor's tagged branch, so first() always has a tag to return.
        const QString ref = image_.repoTags.first();
        auto request = client_->getImageScan(ref);
        scan = co_await std::move(request);
    } catch (...) {
        // A failed lookup reads like a missing scan.
    }
    // A failed lookup leaves scan as nullopt, so showScan shows "No scan recorded yet." instead of
    // an error.
    if (guard)
        showScan(scan);
}

void ImageDetailScreen::showScan(const std::optional<ScanResult>& scan)
{
    using namespace image_detail_screen;
    // An untagged image has no scan area, so there is nothing to show.
    if (!scanArea_)
        return;
    // The previous summary is hidden, deleted later and forgotten, so a rescan replaces it rather
    // than stacking a second summary page on top.
    if (scanSummary_) {
        scanSummary_->hide();
        scanSummary_->deleteLater();
        scanSummary_ = nullptr;
    }
    if (!scan) {
        // Index 1 is the "No scan recorded yet." page built in the constructor.
        scanArea_->setCurrentIndex(1);
        return;
    }
    const ColorScheme& c = AppTheme::current().colors;
    auto* box = new QWidget(scanArea_);
    box->setObjectName(QStringLiteral("scanSummary"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    auto* chips = new QWidget(box);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The array order fixes the chip order, from critical down to unknown. Zero or negative counts
    // get no chip: critical 3 and high 0 yield only "3 critical".
    const std::pair<const char*, qint64> counts[] = {{"critical", scan->criticalCount}, {"high", scan->highCount},
        {"medium", scan->mediumCount}, {"low", scan->lowCount}, {"unknown", scan->unknownCount}};
    bool any = false;
    for (const auto& [name, count] : counts) {
        if (count <= 0)
            continue;
        any = true;
        const QString severity = QString::fromLatin1(name);
        flow->addWidget(chip(QString::number(count) + QLatin1Char(' ') + severity, severityColor(severity), chips));
    }
    // When every count is zero or less, a single outlined chip without colour stands in for the
    // severity chips.
    if (!any)
        flow->addWidget(chip(QStringLiteral("No known vulnerabilities"), std::nullopt, chips));
    column->addWidget(chips);
    if (!scan->vulnerabilities.isEmpty()) {
        column->addSpacing(8);
        const TextStyle titleStyle = AppText::bodyMedium().withColor(c.onSurface);
        const TextStyle subStyle = AppText::bodySmall().withColor(c.onSurfaceVariant);
        // Lists min(20, number of findings) rows, in the order the scan returned them.
        for (int i = 0; i < std::min<qsizetype>(shownFindings, scan->vulnerabilities.size()); ++i) {
            const Vulnerability& v = scan->vulnerabilities[i];
            auto* row = new QWidget(box);
            row->setObjectName(QStringLiteral("finding"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 4, 0, 4);
            line->setSpacing(12);
            line->addWidget(dot(severityColor(v.severity), row), 0, Qt::AlignVCenter);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(text(v.id + QStringLiteral(" — ") + v.pkgName, titleStyle, row));
            const QString sub = vulnerabilitySubtitle(v);
            // The second line is left out when there is neither a title nor a fixed version.
            if (!sub.isEmpty())
                texts->addWidget(text(sub, subStyle, row));
            line->addLayout(texts, 1);
            column->addWidget(row);
        }
    }
    scanSummary_ = box;
    scanArea_->addWidget(box);
    scanArea_->setCurrentWidget(box);
}

void ImageDetailScreen::setChecking(bool on)
{
    checking_ = on;
    // Even when checking ends, the button stays disabled for an untagged image, matching its
    // initial state.
    check_->setEnabled(!on && !image_.repoTags.isEmpty());
    // The icon is removed while the spinner next to the button is shown, and restored afterwards.
    check_->setIcon(on ? QIcon() : AppIcons::icon(AppIcons::Ref("update"), AppTheme::current().colors.primary));
    checkSpinner_->setVisible(on);
}

void ImageDetailScreen::setScanning(bool on)
{
    scanning_ = on;
    scan_->setEnabled(!on);
    // Unlike the check button, the scan button stays enabled for an untagged image, so that
    // runScan can explain why a scan cannot run.
    scan_->setText(on ? QStringLiteral("Scanning…") : QStringLiteral("Scan now"));
    scan_->setIcon(on ? QIcon() : AppIcons::icon(AppIcons::Ref("shield"), AppTheme::current().colors.primary));
    scanSpinner_->setVisible(on);
}

QCoro::Task<void> ImageDetailScreen::checkForUpdate()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    using namespace image_detail_screen;
    // Returning early for an untagged image or a check already in progress means two clicks never
    // run two checks at once.
    if (image_.repoTags.isEmpty() || checking_)
        co_return;
    QPointer<ImageDetailScreen> guard(this);
    setChecking(true);
    try {
        const ImageUpdateAvailableRequest request{
            .serverId = image_.serverId, .imageId = image_.id, .ref = image_.repoTags.first()};
        auto task = client_->imageUpdateAvailable(request);
        const ImageUpdateStatus status = co_await std::move(task);
        // The old card is hidden at once and deleted later, then the new card is parented to the
        // screen and appended to updateSlot_, so only one result shows at a time.
        if (guard) {
            if (updateCard_) {
                updateCard_->hide();
                updateCard_->deleteLater();
            }
            const ColorScheme& c = AppTheme::current().colors;
            updateCard_ = status.upToDate
                ? noteCard(c.surfaceContainerLow, "check_circle", toneColor(StatusTone::Healthy),
                    QStringLiteral("Up to date with the registry."), AppText::bodyMedium().withColor(c.onSurface), this)
                : noteCard(c.surfaceContainerLow, "new_releases", toneColor(StatusTone::Warning),
                    QStringLiteral("A newer image is available in the registry."),
                    AppText::bodyMedium().withColor(c.onSurface), this);
            updateSlot_->addWidget(updateCard_);
        }
    } catch (...) {
        // A failure shows a transient snack bar and leaves any earlier result card in place.
        if (guard)
            SnackBar::show(this, QStringLiteral("Failed to check for update: ") + errorText(std::current_exception()));
    }
    // Checking is reset only while the screen exists, after both success and failure.
    if (guard)
        setChecking(false);
}

QCoro::Task<void> ImageDetailScreen::runScan()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // A dangling image gets a visible explanation instead of a scan; the scanning flag and spinner
    // are never set.
    if (image_.repoTags.isEmpty()) {
        scanError_->setText(QStringLiteral("This image has no tag to scan (dangling image)."));
        scanError_->show();
        co_return;
    }
    if (scanning_)
        co_return;
    QPointer<ImageDetailScreen> guard(this);
    setScanning(true);
    // A previous error is cleared before the new attempt, so the line shows only the outcome of
    // this scan.
    scanError_->clear();
    scanError_->hide();
    try {
        const QString ref = image_.repoTags.first();
        auto task = client_->scanImage(ref);
        const ScanResult result = co_await std::move(task);
        // The result is passed in as an engaged optional, so showScan always builds a summary page
        // and never shows the "no scan" page.
        if (guard)
            showScan(result);
    } catch (...) {
        // On failure only the error line changes; any summary from an earlier scan stays visible
        // beneath it.
        if (guard) {
            scanError_->setText(errorText(std::current_exception()));
            scanError_->show();
        }
    }
    if (guard)
        setScanning(false);
}
