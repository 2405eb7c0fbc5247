// The audit trail at 2,000 loaded events, on the UI thread as the view does it: one page of 100
// events appended to the list (rows inserted, relayout, one paint), one scroll step through the
// loaded list (one paint of the viewport), and the decoding of a page's reply for reference. The
// goal is well under a frame (16 ms) for each, so that a page load never stalls scrolling.
#include "features/governance/audit_trail_view.h"
#include "models/governance.h"
#include "models/json.h"
#include "theme/app_theme.h"

#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int loaded = 2000;
constexpr int pageSize = 100;

Json eventJson(qint64 id)
{
    static const char* types[] = {
        "deployment", "compose_file", "env_var_group", "environment", "git_repository", "user", "settings", "backup"};
    return {{"id", id}, {"actorEmail", id % 5 ? Json("dana@vornick.local") : Json()}, {"localSession", id % 7 == 1},
        {"action", "deployment.redeploy"}, {"entityType", types[id % 8]}, {"entityId", "dep-" + std::to_string(id)},
        {"summary", "Redeployed shop-web-" + std::to_string(id % 40) + " in production after a configuration change"},
        {"details", {{"revision", id}}}, {"createdAt", "2026-12-14T21:10:00.123456Z"}};
}

Json pageJson(qint64 first)
{
    Json page = Json::array();
    for (qint64 id = first; id > first - pageSize; --id)
        page.push_back(eventJson(id));
    return page;
}

QList<AuditEvent> decode(const Json& page)
{
    QList<AuditEvent> events;
    events.reserve(qsizetype(page.size()));
    for (const Json& e : page)
        events.append(AuditEvent::fromJson(e));
    return events;
}

// The list as the view shows it, 1440 x 900.
struct Trail {
    AuditEventModel model;
    QListView view;

    Trail()
    {
        view.setModel(&model);
        view.setItemDelegate(new AuditEventDelegate(&view));
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1440, 760);
        view.show();
        fill();
    }
    void fill()
    {
        model.clear();
        for (qint64 first = 100000; model.rowCount() < loaded; first -= pageSize)
            model.append(decode(pageJson(first)));
        frame();
    }
    // Lays the rows out and paints the viewport once, into an image so that the paint really runs.
    void frame()
    {
        view.doItemsLayout();
        paint();
    }
    void paint() { view.viewport()->render(&canvas); }

    QImage canvas{1440, 760, QImage::Format_ARGB32_Premultiplied};
};

Trail& trail()
{
    static Trail t;
    return t;
}

void BM_AppendPage(benchmark::State& state)
{
    Trail& t = trail();
    const QList<AuditEvent> page = decode(pageJson(5000));
    for (auto _ : state) {
        t.model.append(page);
        t.frame();
        state.PauseTiming();
        if (t.model.rowCount() >= loaded + 20 * pageSize)
            t.fill();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendPage)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    Trail& t = trail();
    t.fill();
    QScrollBar* bar = t.view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = value + 120 > bar->maximum() ? 0 : value + 120;
        bar->setValue(value);
        t.paint();
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_DecodePage(benchmark::State& state)
{
    const std::string body = pageJson(5000).dump();
    for (auto _ : state) {
        const QList<AuditEvent> events = decode(Json::parse(body));
        benchmark::DoNotOptimize(events.size());
    }
}
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMillisecond);

} // namespace
