/*
 * Builds the Resources tab. The constructor shows a centred "Loading…" label, starts a detached
 * fetch of the stored samples, opens the server's stream and redraws. Both sources feed the same
 * CPU and memory series, each trimmed to maxSeriesLength, and latest_ holds the newest sample.
 * History is put in front of any live samples that arrived first. redraw picks either the centred
 * message or the scrolling list, and builds the list the first time it is needed. When the stream
 * ends, one status line records it and nothing reopens the socket.
 */
#include "features/containers/container_resources_screen.h"

#include "api/containers_api.h"
#include "api/run_detached.h"
#include "features/containers/container_inspection.h"
#include "features/containers/socket_error_text.h"
#include "models/formatters.h"
#include "models/json.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_spinner.h"
#include "widgets/sparkline.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebSocket>
#include <cmath>

namespace container_resources_screen {

const QColor chartColor = QColor::fromRgba(0xFF9FB3C8);
const QColor streamAmber = QColor::fromRgba(0xFFE0A93B);

// A 160-pixel tile: the label small, the value bold, an optional sub-line small. A value longer than
// the tile widens it rather than being cut; every tile keeps the sub-line's room, so a row stays even.
class StatTile : public QFrame {
public:
    StatTile(const QString& label, QWidget* parent)
        : QFrame(parent)
    {
        AppTheme::setRole(this, "card");
        setMinimumWidth(160);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(2);
        const QColor muted = palette().color(QPalette::PlaceholderText);
        column->addWidget(AppText::label(label, AppText::bodySmall().withColor(muted), this));
        value_ = AppText::label(QString(), AppText::bodyMedium().withWeight(QFont::Bold), this);
        value_->setTextFormat(Qt::PlainText);
        column->addWidget(value_);
        sub_ = AppText::label(QString(), AppText::bodySmall().withColor(muted), this);
        QSizePolicy keep = sub_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        sub_->setSizePolicy(keep);
        column->addWidget(sub_);
        sub_->hide();
    }

    void set(const QString& value, const QString& sub = {})
    {
        value_->setText(value);
        sub_->setText(sub);
        // An empty sub-line hides the label, but its space is kept.
        sub_->setVisible(!sub.isEmpty());
    }

private:
    QLabel* value_;
    QLabel* sub_;
};

// A heading with the series' last value at its right, over an 80-pixel chart of the series.
class MetricChart : public QWidget {
public:
    MetricChart(
        const QString& title, std::function<QString(double)> format, std::optional<double> fixedMax, QWidget* parent)
        : QWidget(parent)
        , format_(std::move(format))
        , fixedMax_(fixedMax)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->addWidget(AppText::label(title, AppText::titleSmall(), this), 1);
        last_ = AppText::label(QStringLiteral("—"), AppText::titleSmall().withWeight(QFont::Bold), this);
        last_->setObjectName(QStringLiteral("chartValue"));
        heading->addWidget(last_);
        column->addLayout(heading);
        auto* area = new QWidget(this);
        area->setFixedHeight(80);
        stack_ = new QStackedLayout(area);
        waiting_ = AppText::label(QStringLiteral("Waiting for data…"),
            AppText::bodySmall().withColor(palette().color(QPalette::PlaceholderText)), area);
        waiting_->setAlignment(Qt::AlignCenter);
        stack_->addWidget(waiting_);
        line_ = new Sparkline(area);
        stack_->addWidget(line_);
        column->addWidget(area);
    }

    void setSeries(const QList<double>& values)
    {
        // The heading shows the last value as soon as there is one sample; the chart needs at
        // least two points, so it stays on "Waiting for data…" until then.
        last_->setText(values.isEmpty() ? QStringLiteral("—") : format_(values.constLast()));
        if (values.size() < 2) {
            stack_->setCurrentWidget(waiting_);
            return;
        }
        // Without a fixed maximum the chart's top grows with the data through chartTop.
        line_->setValues(values, ContainerResourcesScreen::chartTop(values, fixedMax_), chartColor);
        stack_->setCurrentWidget(line_);
    }

private:
    std::function<QString(double)> format_;
    std::optional<double> fixedMax_;
    QLabel* last_;
    QStackedLayout* stack_;
    QLabel* waiting_;
    Sparkline* line_;
};

QString formatPercent(double value)
{
    // No decimals, so values are rounded: 42.6 gives "43%".
    return QString::number(value, 'f', 0) + QLatin1Char('%');
}

// Keeps the newest values of a series.
void trim(QList<double>& series)
{
    // Drops the oldest values from the front: with 10,003 values the first 3 go.
    if (series.size() > ContainerResourcesScreen::maxSeriesLength)
        series.remove(0, series.size() - ContainerResourcesScreen::maxSeriesLength);
}

} // namespace container_resources_screen

ContainerResourcesScreen::ContainerResourcesScreen(ApiClient* client, QString serverId, QString containerId,
    QString containerState, QPointer<ContainerInspection> inspection, ReviewSuggestedLimits review, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , serverId_(std::move(serverId))
    , containerId_(std::move(containerId))
    , containerState_(std::move(containerState))
    , inspection_(std::move(inspection))
    , review_(std::move(review))
{
    // The stack starts with only the centred label; buildList adds the list when redraw first
    // needs it.
    stack_ = new QStackedLayout(this);
    centred_ = AppText::label(QStringLiteral("Loading…"), AppText::bodyMedium(), this);
    centred_->setObjectName(QStringLiteral("resourcesLine"));
    centred_->setAlignment(Qt::AlignCenter);
    centred_->setWordWrap(true);
    stack_->addWidget(centred_);

    // The stream opens right after the fetch starts and doesn't wait for it, so live samples can
    // come in before the history does; loadHistory handles that order.
    runDetached(loadHistory());
    connectStream();
    redraw();
}

ContainerResourcesScreen::~ContainerResourcesScreen()
{
    // The socket dies with the tab; its last signals must not reach a half-destroyed tab.
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

QWebSocket* ContainerResourcesScreen::socket() const
{
    return socket_;
}

void ContainerResourcesScreen::setInspection(QPointer<ContainerInspection> inspection)
{
    // The pointer is kept for a later buildList when the panel isn't built yet, and handed on at
    // once when it is.
    inspection_ = inspection;
    if (insights_)
        insights_->setInspection(std::move(inspection));
}

double ContainerResourcesScreen::chartTop(const QList<double>& values, std::optional<double> fixedMax)
{
    if (fixedMax)
        return *fixedMax;
    // The floor of 100 keeps small values from filling the chart: a largest value of 40 gives a
    // top of 110, and 250 gives 275.
    double largest = 100;
    for (double v : values) {
        if (!std::isnan(v))
            largest = std::max(largest, v);
    }
    return largest * 1.1;
}

QCoro::Task<void> ContainerResourcesScreen::loadHistory()
{
    // The tab may be destroyed while the request is pending; after it resumes, members are touched
    // only if this guard still holds.
    QPointer<ContainerResourcesScreen> self(this);
    QList<ContainerResourceUsage> samples;
    bool ok = false;
    try {
        QCoro::Task<QList<ContainerResourceUsage>> request = client_->getContainerMetrics(serverId_, containerId_);
        samples = co_await std::move(request);
        ok = true;
    } catch (...) {
        // A failure shows nothing; the stream may still bring samples.
    }
    if (!self)
        co_return;
    // History [a, b] with live [c] already present becomes [a, b, c] before trimming. A failed or
    // empty fetch leaves the series as they were.
    if (ok && !samples.isEmpty()) {
        // Stored samples are older than any live one that came first: they go in front of it.
        QList<double> cpu, memory;
        cpu.reserve(samples.size() + cpu_.size());
        memory.reserve(samples.size() + memory_.size());
        for (const ContainerResourceUsage& s : samples) {
            cpu.append(s.cpuPercent);
            memory.append(s.memPercent);
        }
        cpu.append(cpu_);
        memory.append(memory_);
        cpu_ = std::move(cpu);
        memory_ = std::move(memory);
        container_resources_screen::trim(cpu_);
        container_resources_screen::trim(memory_);
        // A live sample, if one came first, is newer than any stored one, so it stays the latest.
        if (!latest_)
            latest_ = samples.constLast();
    }
    // Cleared even on failure, so a stopped container's message changes from "Loading…" to the
    // not-running text.
    loading_ = false;
    redraw();
}

void ContainerResourcesScreen::connectStream()
{
    // The socket is a child of the tab, and socket_ is a QPointer, so it reads null once the
    // socket is gone.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_ = socket;
    const QUrl address = client_->serverStreamUri(serverId_);
    // Connected before the socket opens: a frame may arrive while it does.
    connect(socket, &QWebSocket::textMessageReceived, this, &ContainerResourcesScreen::applyFrame);
    // Captures the raw socket and the address so the error text can describe this connection.
    const auto failed = [this, socket, address] {
        streamClosed(QStringLiteral("Live updates disconnected: ") + socketErrorText(socket, address), true);
    };
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, failed);
    // Without this check, a socket that ends without reporting an error would never leave a status
    // line.
    connect(socket, &QWebSocket::disconnected, this, [this, socket, failed] {
        // A refused upgrade may end the socket before it reports its error.
        if (socket->error() != QAbstractSocket::UnknownSocketError)
            failed();
        else
            streamClosed(QStringLiteral("Live updates disconnected"), false);
    });
    socket->open(address);
}

void ContainerResourcesScreen::streamClosed(const QString& text, bool error)
{
    // The end that follows an error keeps the error's text.
    if (streamStatus_ && (!error || *streamStatus_ == text))
        return;
    streamStatus_ = text;
    redraw();
}

void ContainerResourcesScreen::applyFrame(const QString& message)
{
    std::optional<ContainerResourceUsage> sample;
    try {
        const Json frame = Json::parse(message.toStdString());
        // Frames that aren't objects or lack a containerStats array carry nothing for this tab and
        // are ignored.
        if (!frame.is_object())
            return;
        const auto stats = frame.find("containerStats");
        if (stats == frame.end() || !stats->is_array())
            return;
        const std::string id = containerId_.toStdString();
        for (const Json& entry : *stats) {
            if (!entry.is_object())
                continue;
            const auto entryId = entry.find("containerId");
            // Only the first entry whose containerId matches this container is used; entries for
            // other containers are skipped.
            if (entryId != entry.end() && entryId->is_string() && entryId->get_ref<const std::string&>() == id) {
                sample = ContainerResourceUsage::fromJson(entry);
                break;
            }
        }
    } catch (const std::exception&) {
        return; // an undecodable frame is dropped; the stream stays open
    }
    if (!sample)
        return;
    append(*sample);
}

void ContainerResourcesScreen::append(const ContainerResourceUsage& sample)
{
    cpu_.append(sample.cpuPercent);
    memory_.append(sample.memPercent);
    // Both series grow and trim together, so they stay the same length.
    container_resources_screen::trim(cpu_);
    container_resources_screen::trim(memory_);
    latest_ = sample;
    redraw();
}

// Runs once; redraw calls it only while list_ is still null.
void ContainerResourcesScreen::buildList()
{
    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("resources"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(list_);
    column_ = new QVBoxLayout(page);
    column_->setContentsMargins(16, 16, 16, 32);
    column_->setSpacing(16);

    // Hidden until streamStatus_ is set; redraw shows and fills it.
    status_ = AppText::label(QString(), AppText::bodyMedium().withColor(container_resources_screen::streamAmber), page);
    status_->setObjectName(QStringLiteral("streamStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->hide();
    column_->addWidget(status_);

    // The spinner shows until the first sample, and the tiles show after it.
    waiting_ = new ProgressSpinner(28, page);
    column_->addWidget(waiting_, 0, Qt::AlignHCenter);
    tiles_ = new QWidget(page);
    tiles_->setObjectName(QStringLiteral("tiles"));
    auto* flow = new FlowLayout(tiles_, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    // redraw fills the tiles by index, so this order fixes which value goes in which tile.
    for (const char* label : {"CPU", "Memory", "Network I/O", "Block I/O", "Processes"}) {
        auto* tile = new container_resources_screen::StatTile(QString::fromUtf8(label), tiles_);
        flow->addWidget(tile);
        tileList_.append(tile);
    }
    column_->addWidget(tiles_);

    cpuChart_ = new container_resources_screen::MetricChart(
        QStringLiteral("CPU (cores)"), [](double v) { return formatCores(v); }, std::nullopt, page);
    cpuChart_->setObjectName(QStringLiteral("cpuChart"));
    column_->addWidget(cpuChart_);
    memoryChart_ = new container_resources_screen::MetricChart(
        QStringLiteral("Memory %"), container_resources_screen::formatPercent, 100.0, page);
    memoryChart_->setObjectName(QStringLiteral("memoryChart"));
    column_->addWidget(memoryChart_);

    // The panel gets the inspection current at build time; later ones arrive through
    // setInspection.
    insights_ = new ContainerInsightsPanel(client_, serverId_, containerId_, inspection_, review_, page);
    column_->addWidget(insights_);
    column_->addStretch(1);

    list_->setWidget(page);
    stack_->addWidget(list_);
}

void ContainerResourcesScreen::redraw()
{
    // A non-running container with no sample shows a message. A stopped container whose history
    // loaded still gets the list, because latest_ is set. A running one with nothing yet gets the
    // list with the spinner.
    if (containerState_ != QLatin1String("running") && !latest_) {
        centred_->setText(loading_ ? QStringLiteral("Loading…")
                                   : QStringLiteral("This container isn't running — start it to see live "
                                                    "resource usage."));
        stack_->setCurrentWidget(centred_);
        return;
    }
    if (!list_)
        buildList();
    stack_->setCurrentWidget(list_);

    status_->setText(streamStatus_.value_or(QString()));
    status_->setVisible(streamStatus_.has_value());
    waiting_->setVisible(!latest_);
    tiles_->setVisible(latest_.has_value());
    if (latest_) {
        const ContainerResourceUsage& s = *latest_;
        tileList_[0]->set(formatCores(s.cpuPercent));
        // A memory limit of 0 shows as "∞"; the sub-line gives the percentage to one decimal, so
        // 12.34 reads "12.3%".
        tileList_[1]->set(formatBytes(s.memUsageBytes) + QStringLiteral(" / ")
                + (s.memLimitBytes == 0 ? QStringLiteral("∞") : formatBytes(s.memLimitBytes)),
            QString::number(s.memPercent, 'f', 1) + QLatin1Char('%'));
        tileList_[2]->set(
            QStringLiteral("↓ ") + formatBytes(s.netRxBytes) + QStringLiteral(" / ↑ ") + formatBytes(s.netTxBytes));
        tileList_[3]->set(QStringLiteral("R ") + formatBytes(s.blockReadBytes) + QStringLiteral(" / W ")
            + formatBytes(s.blockWriteBytes));
        tileList_[4]->set(QString::number(s.pids));
    }
    cpuChart_->setSeries(cpu_);
    memoryChart_->setSeries(memory_);
}
