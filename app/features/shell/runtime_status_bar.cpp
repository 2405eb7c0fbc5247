/*
 * Shows the chosen server's CPU, RAM and disk figures in a bar with a server picker, a retry
 * button and a Terminal button. A ten-second timer and the retry button call refresh, which lists
 * servers through the API client; showServers keeps the selection or picks a new one, and render
 * then rebuilds every visible part from servers_, selectedId_, error_, loading_ and compact_.
 * render ends in fitFigures, which also runs on each resize of the figures' container and picks
 * the longest text form that fits all three figures. Picking a server from the menu clears the
 * figures' kept widths before rendering.
 */
#include "features/shell/runtime_status_bar.h"

#include "api/servers_api.h"
#include "features/shell/resource_figure.h"
#include "models/formatters.h"
#include "theme/app_icons.h"
#include "theme/app_theme.h"
#include "widgets/ellipsis_label.h"
#include "widgets/focus_keeper.h"
#include "widgets/formatting.h"
#include "widgets/plain_text.h"
#include "widgets/status_helpers.h"
#include "widgets/width_watcher.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace runtime_status_bar {
namespace {

// Stands for any value the snapshot lacks, and for a non-finite percentage.
const QString dash = QStringLiteral("—");

// Pixels: padding at each end of the figures row, the gap between two figures, and the gap before
// "Last reported"; fitFigures subtracts the same amounts, so they must match the layout below.
constexpr int figurePadding = 10;
constexpr int figureGap = 20;
constexpr int lastReportedGap = 16;

// A figure's text in the forms the bar may show, longest first: whole; without the Disk's " limit";
// without the label (the icon names the figure); the used part alone.
QStringList figureForms(const QString& label, const QString& used, const QString& total, const QString& suffix = {})
{
    // A null total (CPU) leaves the used part alone as the usage. Example: "Disk", "12 GB", "50
    // GB", " limit" gives "Disk 12 GB / 50 GB limit", "Disk 12 GB / 50 GB", "12 GB / 50 GB", "12
    // GB"; with no suffix the first two forms are equal.
    const QString usage = total.isNull() ? used : used + QStringLiteral(" / ") + total;
    return {label + QLatin1Char(' ') + usage + suffix, label + QLatin1Char(' ') + usage, usage, used};
}

// The 11-pixel version of the widget's font, shared by the selector text, "Last reported" and
// Terminal.
QFont smallFont(const QWidget* w)
{
    QFont font = w->font();
    font.setPixelSize(11);
    return font;
}

QPixmap dotPixmap(const QColor& color, qreal dpr)
{
    // The pixmap is sized in device pixels and tagged with the ratio, so the 8-pixel dot stays
    // sharp on high-density screens.
    QPixmap pixmap(QSize(8, 8) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, 8, 8));
    return pixmap;
}

// The parts of a usage text: the used part (bytes, else the percentage, else "—") and the total
// (bytes when above 0, else "—").
QString usedPart(std::optional<qint64> used, std::optional<double> percent)
{
    return used ? formatBytes(*used) : percent ? RuntimeStatusBar::percentText(*percent) + QLatin1Char('%') : dash;
}

QString totalPart(std::optional<qint64> total)
{
    return total && *total > 0 ? formatBytes(*total) : dash;
}

} // namespace
} // namespace runtime_status_bar

RuntimeStatusBar::RuntimeStatusBar(
    ApiClient* client, bool isAdmin, std::function<void(const Server&)> onOpenTerminal, QWidget* parent)
    : QFrame(parent)
    , client_(client)
    , isAdmin_(isAdmin)
    , onOpenTerminal_(std::move(onOpenTerminal))
{
    // The server picker and Terminal act on their own: the focus of a busy control never falls here.
    FocusKeeper::markOwnEffect(this);
    using namespace runtime_status_bar;
    const ColorScheme& c = AppTheme::current().colors;
    setObjectName(QStringLiteral("runtime-status-bar"));
    // The dark scheme uses fixed colors; the light one takes the theme's low surface and outline
    // variant colors.
    if (c.dark)
        setStyleSheet(QStringLiteral("#runtime-status-bar { background: #2C3440; border: none;"
                                     " border-top: 1px solid #414B59; }"));
    else
        setStyleSheet(QStringLiteral("#runtime-status-bar { background: %1; border: none; border-top: 1px solid %2; }")
                          .arg(c.surfaceContainerLow.name(), c.outlineVariant.name()));
    // The 1-pixel top border plus the 32-pixel controls, matching the layout's top margin of 1.
    setFixedHeight(33);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 4, 0);
    layout->setSpacing(0);

    selector_ = new QToolButton(this);
    selector_->setObjectName(QStringLiteral("metricsServerSelector"));
    selector_->setToolTip(QStringLiteral("Select metrics server"));
    selector_->setPopupMode(QToolButton::InstantPopup);
    selector_->setFixedHeight(32);
    selector_->setStyleSheet(QStringLiteral("QToolButton { border-radius: 0; padding: 0; }"
                                            " QToolButton::menu-indicator { image: none; width: 0; }"));
    // The selector's face is its own row of dot, text and chevron; each is transparent to the
    // mouse so clicks reach the button and open its menu.
    auto* face = new QHBoxLayout(selector_);
    face->setContentsMargins(8, 0, 8, 0);
    face->setSpacing(6);
    dot_ = new QLabel(selector_);
    dot_->setFixedSize(8, 8);
    selectorText_ = new EllipsisLabel(QString(), selector_);
    selectorText_->setFont(smallFont(this));
    auto* chevron = new QLabel(selector_);
    chevron->setPixmap(AppIcons::pixmap(AppIcons::Ref("expand_more"), c.onSurfaceVariant, 14, devicePixelRatioF()));
    for (QLabel* l : {dot_, static_cast<QLabel*>(selectorText_), chevron})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(dot_);
    face->addWidget(selectorText_, 1);
    face->addWidget(chevron);
    selectorMenu_ = new QMenu(selector_);
    selectorMenu_->setStyleSheet(QStringLiteral("QMenu::item { padding: 14px 24px; }"));
    selector_->setMenu(selectorMenu_);
    // The menu is rebuilt each time it opens, so it lists the servers of the latest refresh with
    // the current one checked; the action group keeps a single check.
    connect(selectorMenu_, &QMenu::aboutToShow, this, [this] {
        selectorMenu_->clear();
        auto* group = new QActionGroup(selectorMenu_);
        for (const Server& s : servers_) {
            QAction* a = selectorMenu_->addAction(
                plainMenuText(s.name + QStringLiteral(" · ") + serverStatusFrom(s.lastHeartbeatAt, s.status).label));
            a->setCheckable(true);
            a->setChecked(selectedId_ == s.id);
            group->addAction(a);
            // Choosing calls select, which also clears the figures' kept widths, since another
            // server's numbers have no bearing on the old widths.
            connect(a, &QAction::triggered, this, [this, id = s.id] { select(id); });
        }
    });
    layout->addWidget(selector_);

    // The figures show in shorter forms as the bar narrows (see fitFigures), so nothing is cut.
    figures_ = new QWidget(this);
    // With the Ignored horizontal policy the figures' own widths cannot force the bar wider;
    // fitFigures shrinks them to whatever width the layout grants.
    figures_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The filter reruns fitFigures on each resize of this container (see eventFilter).
    figures_->installEventFilter(this);
    auto* row = new QHBoxLayout(figures_);
    row->setContentsMargins(figurePadding, 0, figurePadding, 0);
    row->setSpacing(0);
    cpu_ = new ResourceFigure(AppIcons::Ref("speed"), QStringLiteral("Total host CPU usage"), figures_);
    ram_ = new ResourceFigure(
        AppIcons::Ref("memory"), QStringLiteral("Total host RAM used / installed capacity"), figures_);
    disk_ = new ResourceFigure(AppIcons::Ref("storage"),
        QStringLiteral("Host root filesystem: space used / total capacity (disk limit)"), figures_);
    lastReported_ = new QLabel(QStringLiteral("Last reported"), figures_);
    lastReported_->setFont(smallFont(this));
    lastReportedGap_ = new QWidget(figures_);
    lastReportedGap_->setFixedWidth(lastReportedGap);
    row->addWidget(cpu_);
    row->addSpacing(figureGap);
    row->addWidget(ram_);
    row->addSpacing(figureGap);
    row->addWidget(disk_);
    row->addWidget(lastReportedGap_);
    row->addWidget(lastReported_);
    // The trailing stretch takes the leftover width, so the figures stay packed at the left.
    row->addStretch(1);
    layout->addWidget(figures_, 1);

    retry_ = new QToolButton(this);
    retry_->setObjectName(QStringLiteral("retryMetrics"));
    retry_->setFixedSize(28, 32);
    retry_->setIcon(AppIcons::icon(AppIcons::Ref("refresh"), c.onSurfaceVariant));
    retry_->setIconSize(QSize(14, 14));
    retry_->setToolTip(QStringLiteral("Retry metrics"));
    retry_->setAccessibleName(QStringLiteral("Retry metrics"));
    connect(retry_, &QToolButton::clicked, this, [this] { refresh(); });
    layout->addWidget(retry_);

    terminal_ = new QPushButton(QStringLiteral("Terminal"), this);
    terminal_->setObjectName(QStringLiteral("status-bar-terminal"));
    AppTheme::setRole(terminal_, "text");
    terminal_->setIcon(AppIcons::icon(AppIcons::Ref("terminal"), c.primary));
    terminal_->setIconSize(QSize(14, 14));
    terminal_->setFont(smallFont(this));
    terminal_->setMinimumHeight(32);
    terminal_->setStyleSheet(QStringLiteral("QPushButton { padding: 0 10px; }"));
    // Does nothing without a selected server or a callback; render also keeps the button disabled
    // unless the user is an administrator and the server is online.
    connect(terminal_, &QPushButton::clicked, this, [this] {
        if (const std::optional<Server> s = selected(); s && onOpenTerminal_)
            onOpenTerminal_(*s);
    });
    layout->addWidget(terminal_);

    // setCompact receives whatever the watcher reports; in compact mode the selector shrinks to 44
    // pixels and drops its text.
    new WidthWatcher(this, [this](bool compact) { setCompact(compact); });
    // Metrics are polled every 10 seconds; a tick that comes while a load is still running is
    // skipped by refresh.
    timer_.setInterval(10000);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_.start();
    // render runs before the first load answers, so the bar shows its state from the start.
    render();
    refresh();
}

std::optional<Server> RuntimeStatusBar::selected() const
{
    // A linear search by id; no match, or no id, gives nullopt.
    if (selectedId_)
        for (const Server& s : servers_)
            if (s.id == *selectedId_)
                return s;
    return std::nullopt;
}

void RuntimeStatusBar::select(const QString& serverId)
{
    // The id is stored even if no listed server has it; selected() then yields nothing until a
    // later list contains it.
    selectedId_ = serverId;
    for (ResourceFigure* figure : {cpu_, ram_, disk_})
        figure->resetWidth();
    render();
}

QCoro::Task<void> RuntimeStatusBar::refresh()
{
    // Only one load runs at a time: a call while poll_ is busy returns at once.
    if (poll_.busy())
        co_return;
    // runLoad hands a server list to showServers on success and sets the error text on failure.
    auto run = runLoad(
        poll_, this, client_->listServers(), [this](QList<Server> servers) { showServers(std::move(servers)); },
        [this](std::exception_ptr) { error_ = QStringLiteral("Metrics unavailable"); });
    const LoadOutcome outcome = co_await std::move(run);
    // A superseded load leaves loading_ and the view to whatever replaced it.
    if (outcome == LoadOutcome::Superseded)
        co_return;
    // loading_ clears once a load finishes, whether it succeeded or failed.
    loading_ = false;
    render();
}

void RuntimeStatusBar::showServers(QList<Server> servers)
{
    servers_ = std::move(servers);
    // A selection the new list still contains is kept; otherwise the first online server is
    // chosen, then the first server of any status, and none when the list is empty.
    if (!selected()) {
        selectedId_.reset();
        for (const Server& s : servers_) {
            if (isServerOnline(s)) {
                selectedId_ = s.id;
                break;
            }
        }
        if (!selectedId_ && !servers_.isEmpty())
            selectedId_ = servers_.constFirst().id;
    }
    // A successful list clears an earlier error, which also hides the retry button on the next
    // render.
    error_.reset();
}

QString RuntimeStatusBar::statusText() const
{
    // The error wins over the loading text, which wins over the server's own status.
    if (error_)
        return *error_;
    if (loading_)
        return QStringLiteral("Loading metrics…");
    if (const std::optional<Server> s = selected())
        return serverStatus(*s).label;
    return QStringLiteral("No servers connected");
}

QString RuntimeStatusBar::percentText(double value)
{
    // NaN or infinity shows as the dash; other values are clamped to 0–100 with one decimal, so
    // 123.45 gives "100.0" and 42.06 gives "42.1".
    if (!std::isfinite(value))
        return runtime_status_bar::dash;
    return QString::number(std::clamp(value, 0.0, 100.0), 'f', 1);
}

void RuntimeStatusBar::setCompact(bool compact)
{
    compact_ = compact;
    render();
}

void RuntimeStatusBar::render()
{
    using namespace runtime_status_bar;
    const ColorScheme& c = AppTheme::current().colors;
    const std::optional<Server> s = selected();
    // A server counts as online only while it reports online and the last load did not fail.
    const bool online = s && isServerOnline(*s) && !error_;
    const std::optional<ResourceSnapshot> snapshot = s ? s->lastResources : std::nullopt;

    selector_->setEnabled(!servers_.isEmpty());
    selector_->setFixedWidth(compact_ ? 44 : 180);
    static_cast<QHBoxLayout*>(selector_->layout())->setSpacing(compact_ ? 4 : 6);
    dot_->setPixmap(dotPixmap(QColor::fromRgba(online ? 0xFF4CC26A : 0xFF8D98A5), devicePixelRatioF()));
    selectorText_->setVisible(!compact_);
    selectorText_->setText(s ? s->name + QStringLiteral(" · ") + statusText() : statusText());
    selector_->setAccessibleName(selectorText_->text());
    // The face is 180 px wide: a cut text shows whole in the selector's tooltip.
    const bool cut = !compact_
        && selectorText_->fontMetrics().horizontalAdvance(selectorText_->text())
            > selector_->width() - 8 - 8 - 8 - 6 - 14 - 6;
    selector_->setToolTip(cut || compact_
            ? plainToolTip(selectorText_->text() + QStringLiteral("\nSelect metrics server"))
            : QStringLiteral("Select metrics server"));

    // Icons keep the neutral color below 75 percent or for a missing or non-finite percent; at 75
    // or more they take the usage tone's color.
    auto iconColor = [&](std::optional<double> percent) {
        if (percent && std::isfinite(*percent) && *percent >= 75)
            return toneColor(usageTone(*percent));
        return c.onSurfaceVariant;
    };
    const QString limit = QStringLiteral(" limit");
    if (snapshot) {
        const ResourceSnapshot& r = *snapshot;
        cpu_->setTexts(figureForms(QStringLiteral("CPU"), percentText(r.cpuPercent) + QLatin1Char('%'), QString()),
            iconColor(r.cpuPercent));
        ram_->setTexts(figureForms(QStringLiteral("RAM"), usedPart(r.usedMemoryBytes, r.memPercent),
                           totalPart(r.totalMemoryBytes)),
            iconColor(r.memPercent));
        disk_->setTexts(figureForms(QStringLiteral("Disk"), usedPart(r.usedDiskBytes, r.diskPercent),
                            totalPart(r.totalDiskBytes), limit),
            iconColor(r.diskPercent));
    } else {
        // Without a snapshot every figure shows dashes in the same four forms, so fitting works
        // the same way.
        cpu_->setTexts(figureForms(QStringLiteral("CPU"), dash, QString()), c.onSurfaceVariant);
        ram_->setTexts(figureForms(QStringLiteral("RAM"), dash, dash), c.onSurfaceVariant);
        disk_->setTexts(figureForms(QStringLiteral("Disk"), dash, dash, limit), c.onSurfaceVariant);
    }
    // "Last reported" and its gap show only for a selected server that is not online.
    const bool stale = s && !online;
    lastReported_->setVisible(stale);
    // The tooltip gives the last heartbeat as an age and a timestamp, and is empty when the server
    // has none.
    lastReported_->setToolTip(stale && s->lastHeartbeatAt
            ? QStringLiteral("Last report ") + formatAgo(*s->lastHeartbeatAt) + QStringLiteral(" (")
                + formatTimestamp(*s->lastHeartbeatAt) + QLatin1Char(')')
            : QString());
    lastReportedGap_->setVisible(stale);
    retry_->setVisible(error_.has_value());

    terminal_->setEnabled(isAdmin_ && online);
    terminal_->setToolTip(terminal_->isEnabled() ? QStringLiteral("Open the host terminal")
            : isAdmin_                           ? QStringLiteral("Connect a server to open its host terminal")
                                                 : QStringLiteral("Administrator access required for terminals"));
    // Fitting runs last, because the texts and the "Last reported" visibility just set decide the
    // widths it measures.
    fitFigures();
}

bool RuntimeStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Any resize of the figures' container refits them; the event then goes on to the base filter.
    if (watched == figures_ && event->type() == QEvent::Resize)
        fitFigures();
    return QFrame::eventFilter(watched, event);
}

void RuntimeStatusBar::fitFigures()
{
    using namespace runtime_status_bar;
    const QList<ResourceFigure*> figures{cpu_, ram_, disk_};
    // Example: a 500-pixel container leaves 500 - 20 - 40 = 440 pixels for the three figures, less
    // the 16-pixel gap and the "Last reported" width when shown.
    int room = figures_->width() - 2 * figurePadding - 2 * figureGap;
    if (lastReported_->isVisibleTo(figures_))
        room -= lastReportedGap + lastReported_->sizeHint().width();
    // The longest forms that fit; in the shortest, each figure gives up its share of what is missing.
    constexpr int shortest = 3;
    int form = 0;
    int need = 0;
    // Forms 0 to 3 are tried in order; the loop stops at the first whose summed widths fit, or at
    // form 3.
    for (;; ++form) {
        need = 0;
        for (const ResourceFigure* f : figures)
            need += f->widthOf(form);
        if (need <= room || form == shortest)
            break;
    }
    // At form 3 with too little room, each figure is scaled by room / need. Example: widths 60, 80
    // and 100 (need 240) in a room of 180 give 45, 60 and 75, each text elided to fit; a negative
    // room gives 0.
    for (ResourceFigure* f : figures)
        f->showForm(form, need <= room ? f->widthOf(form) : f->widthOf(form) * std::max(room, 0) / need);
}
