// The image list at 5,000 images, on the UI thread as the page does it, for the table and for the
// cards (both over one model): one search keystroke, one "Dangling only" switch (proxy re-filter,
// relayout and one paint), and one refresh (an answer applied to the keyed model, then relayout and
// one paint) for an answer that changes some rows, adds one and drops one, and for an answer that
// changes nothing. The goal is at most 16 ms each.
#include "features/images/image_card_list.h"
#include "features/images/image_table_model.h"
#include "models/image.h"
#include "models/json.h"
#include "widgets/table_frame.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int imageCount = 5000;

Json imageJson(int i, qint64 containers)
{
    const std::string n = std::to_string(i);
    Json tags = Json::array();
    if (i % 9)
        tags.push_back("registry.example.com/team/app-" + n + ":1." + std::to_string(i % 30));
    if (i % 4 == 0)
        tags.push_back("registry.example.com/team/app-" + n + ":latest");
    std::string id = "sha256:" + std::string(56, 'a' + char(i % 26)) + std::to_string(100000000 + i);
    return {{"serverId", "srv-" + std::to_string(i % 25)}, {"serverName", "node-" + std::to_string(i % 25)}, {"id", id},
        {"repoTags", tags}, {"sizeBytes", 1048576LL * (20 + i % 900)}, {"createdUnix", 1714564800 + i},
        {"dangling", tags.empty()}, {"containersCount", containers}};
}

QList<ImageSummary> answer(int changed, int shift)
{
    QList<ImageSummary> list;
    list.reserve(imageCount);
    for (int i = shift; i < imageCount + shift; ++i)
        list.append(ImageSummary::fromJson(imageJson(i, i % 3 + (i < changed ? 5 : 0))));
    return list;
}

// The model, its filter and the view the page shows at the width being measured.
struct Views {
    ImageTableModel model;
    ImageFilterProxy proxy;
    TableFrame table;
    ImageCardList cards;
    QAbstractItemView* shown = nullptr;

    Views()
    {
        proxy.setSourceModel(&model);
        table.setModel(&proxy);
        table.setActionColumn(ImageTableModel::Actions);
        table.setItemDelegateForColumn(ImageTableModel::Status, new ImageStatusDelegate(&table));
        table.setRowsOpenDetail(true);
        table.setColumnWidths({280, 110, 140, 100, 110, 170, 130, 80});
        table.resize(1200, 800);
        cards.setModel(&proxy);
        cards.resize(700, 800);
        model.setImages(answer(0, 0));
    }

    void show(QAbstractItemView* view)
    {
        table.setVisible(view == &table);
        cards.setVisible(view == &cards);
        shown = view;
        frame();
    }

    // What the event loop does before the next frame: lay the rows out and paint once.
    void frame()
    {
        shown->doItemsLayout();
        shown->viewport()->repaint();
    }
};

Views& views()
{
    static Views v;
    return v;
}

QAbstractItemView* viewOf(Views& v, const benchmark::State& state)
{
    return state.range(0) ? static_cast<QAbstractItemView*>(&v.cards) : &v.table;
}

void BM_SearchKeystroke(benchmark::State& state)
{
    Views& v = views();
    v.show(viewOf(v, state));
    int i = 0;
    for (auto _ : state) {
        v.proxy.setQuery(i++ % 2 ? QStringLiteral("APP-1") : QStringLiteral("APP-"));
        v.frame();
    }
    v.proxy.setQuery(QString());
    v.frame();
    state.SetLabel(state.range(0) ? "cards" : "table");
}
BENCHMARK(BM_SearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DanglingOnlyToggle(benchmark::State& state)
{
    Views& v = views();
    v.show(viewOf(v, state));
    int i = 0;
    for (auto _ : state) {
        v.proxy.setDanglingOnly(i++ % 2 == 0);
        v.frame();
    }
    v.proxy.setDanglingOnly(false);
    v.frame();
    state.SetLabel(state.range(0) ? "cards" : "table");
}
BENCHMARK(BM_DanglingOnlyToggle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 50 rows change their container count, the first image is gone and one new image is last.
void BM_RefreshWithChanges(benchmark::State& state)
{
    Views& v = views();
    v.show(viewOf(v, state));
    const QList<ImageSummary> base = answer(0, 0);
    const QList<ImageSummary> next = answer(50 + 1, 1);
    for (auto _ : state) {
        state.PauseTiming();
        v.model.setImages(base);
        v.frame();
        QList<ImageSummary> copy = next;
        state.ResumeTiming();
        v.model.setImages(std::move(copy));
        v.frame();
    }
    state.SetLabel(state.range(0) ? "cards" : "table");
}
BENCHMARK(BM_RefreshWithChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RefreshUnchanged(benchmark::State& state)
{
    Views& v = views();
    v.show(viewOf(v, state));
    v.model.setImages(answer(0, 0));
    const QList<ImageSummary> same = answer(0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        QList<ImageSummary> copy = same;
        state.ResumeTiming();
        v.model.setImages(std::move(copy));
        v.frame();
    }
    state.SetLabel(state.range(0) ? "cards" : "table");
}
BENCHMARK(BM_RefreshUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
