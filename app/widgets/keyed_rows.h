#pragma once
#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

// Applies a list answer to the rows a model shows, as a diff keyed by each row's id: gone rows are
// removed and new ones inserted in contiguous runs, changed rows are reported by one dataChanged per
// contiguous run, and an equal answer emits nothing. Selection, current row, scroll position and
// expansion survive because the model is not reset, except for an answer whose keys repeat (which
// cannot be matched row by row) and one that would take more than `maxRuns` runs of insertions and
// removals (a search that keeps every seventh of 20,000 rows): each run moves the rows after it and
// costs every view a notification, so past that budget the answer is shown afresh. Changed rows are
// reported run by run up to `changedRunsPerRun` times that budget (a poll that changes 1 % of 20,000
// rows): a run of changed rows moves nothing, while one range over the rows between would make a filter
// proxy visit, and list anew, every row in it. Past that they are reported as one range.
//
// Every list model calls it from its own apply, inside the model:
//
//     keyed_rows::apply(*this, {}, ColumnCount, rows_, std::move(next),
//         [](const Row& r) { return r.key; }, [](const Row& a, const Row& b) { return a.view == b.view; });
//
// A model that prepares its rows off the UI thread makes the `plan` there too, against the rows it
// snapshotted, and hands it to `applyPlan` when nothing changed the shown rows meanwhile.
//
// `Rows` is a QList or std::vector of default-constructible rows; `keyOf(row)` gives a hashable key,
// `same(shown, fresh)` tells whether a row looks unchanged. A changed row is replaced by the answer's
// (or handed to `replace(shown, std::move(fresh))`, for a model that keeps part of a row, such as
// children it diffs itself). Rows are only ever moved, never copied. Where keys and order stay (the
// usual poll) and changed rows are simply replaced, the model takes the answer's list whole: its rows
// are the shown ones where unchanged, or equal to them.
//
// What the model lets go of (rows replaced or removed, the answer's own copies of the rows that stayed)
// comes back as `spent`: a model whose rows are large frees them off the UI thread (releaseOffThread);
// one that ignores it frees them at once.
namespace keyed_rows {

// Whether rows that stay follow the answer's order. `Answer` moves them with one layout change
// (persistent indexes follow) and inserts new rows where the answer has them; `Shown` leaves them where
// they are and appends new rows at the end, in the answer's order: for a model whose order a sort
// proxy decides anyway, so an answer that merely reorders costs nothing.
enum class Order { Answer, Shown };

// What an apply did, for callers that update counters or decide whether to repaint more.
struct Changes {
    int removed = 0;
    int inserted = 0;
    int changed = 0;
    int changedRuns = 0; // dataChanged signals emitted for rows
    bool moved = false;
    bool reset = false;
    bool any() const { return removed || inserted || changed || moved || reset; }
};

// The runs of insertions and removals an apply makes before it shows the answer afresh, unless the
// caller gives another budget.
inline constexpr int defaultMaxRuns = 64;
// Runs of changed rows reported one by one, per run of insertions and removals allowed.
inline constexpr int changedRunsPerRun = 16;

// What an apply did, with the rows the model let go of.
template <typename Rows> struct Applied : Changes {
    Rows spent;
};

struct MoveAssign {
    template <typename Row> void operator()(Row& shown, Row&& fresh) const { shown = std::move(fresh); }
};

namespace detail {
// The row notifications are protected members of the model; the diff runs on the model's behalf, so
// it reaches them through pointers to members named in a class that makes them public.
struct Access : QAbstractItemModel {
    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::changePersistentIndexList;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;
    using QAbstractItemModel::persistentIndexList;
};

inline void beginInsert(QAbstractItemModel& m, const QModelIndex& parent, int first, int last)
{
    (m.*&Access::beginInsertRows)(parent, first, last);
}
inline void endInsert(QAbstractItemModel& m)
{
    (m.*&Access::endInsertRows)();
}
inline void beginRemove(QAbstractItemModel& m, const QModelIndex& parent, int first, int last)
{
    (m.*&Access::beginRemoveRows)(parent, first, last);
}
inline void endRemove(QAbstractItemModel& m)
{
    (m.*&Access::endRemoveRows)();
}
inline void beginReset(QAbstractItemModel& m)
{
    (m.*&Access::beginResetModel)();
}
inline void endReset(QAbstractItemModel& m)
{
    (m.*&Access::endResetModel)();
}
// Moves row `i` out of `rows`, or copies that one row when the list is shared: moving out of a shared
// QList would first copy the whole list.
template <typename Rows> typename Rows::value_type take(Rows& rows, qsizetype i)
{
    if constexpr (requires { rows.isDetached(); }) {
        if (!rows.isDetached())
            return std::as_const(rows)[i];
    }
    return std::move(rows[i]);
}
// Moves every row of `from` to the end of `to`. With nothing to move `to` is left as it is: reserving
// room in a list shared with a job still running would copy the whole list.
template <typename Rows> void appendAll(Rows& to, Rows&& from)
{
    if (from.empty())
        return;
    to.reserve(to.size() + from.size());
    for (auto& row : from)
        to.push_back(std::move(row));
}
inline QModelIndexList persistent(const QAbstractItemModel& m)
{
    return (m.*&Access::persistentIndexList)();
}
inline void changePersistent(QAbstractItemModel& m, const QModelIndexList& from, const QModelIndexList& to)
{
    (m.*&Access::changePersistentIndexList)(from, to);
}
} // namespace detail

// What turns the shown rows into the answer's, worked out from their keys alone: the hashing that costs
// most on a large list, done where the rows were prepared (off the UI thread) so that applying it there
// only moves rows and compares them.
struct Plan {
    qsizetype shownCount = -1; // the rows it was made for; -1: none made
    qsizetype answerCount = 0;
    bool sameKeys = false;                     // the usual poll: the same keys in the same order
    bool reset = false;                        // repeated keys or too many runs: shown afresh
    std::vector<std::pair<int, int>> removals; // runs of gone rows [first, last], last run first
    std::vector<int> from;                     // for each row that stays, in shown order: its row in the answer
    std::vector<int> fresh;                    // answer rows not shown yet, in the answer's order

    // Whether it was made for rows of these sizes (a plan for other rows is never applied).
    bool fits(qsizetype shown, qsizetype answer) const { return shownCount == shown && answerCount == answer; }
};

template <typename Rows, typename KeyOf>
Plan plan(const Rows& shown, const Rows& answer, KeyOf keyOf, Order order = Order::Answer, int maxRuns = defaultMaxRuns)
{
    using Key = std::decay_t<decltype(keyOf(std::declval<const typename Rows::value_type&>()))>;
    Plan p;
    p.shownCount = qsizetype(shown.size());
    p.answerCount = qsizetype(answer.size());
    const int n = int(answer.size());
    p.sameKeys = int(shown.size()) == n;
    for (int i = 0; p.sameKeys && i < n; ++i)
        p.sameKeys = keyOf(shown[i]) == keyOf(answer[i]);
    if (p.sameKeys)
        return p;

    QHash<Key, int> next; // key → row in the answer
    next.reserve(n);
    for (int j = 0; j < n; ++j)
        next.insert(keyOf(answer[j]), j);
    QHash<Key, int> old; // key → row shown
    old.reserve(qsizetype(shown.size()));
    for (int i = 0; i < int(shown.size()); ++i)
        old.insert(keyOf(shown[i]), i);
    // Runs of gone rows, and of new rows (where the answer has them, or all at the end).
    int runs = 0;
    for (int i = 0; i < int(shown.size()); ++i)
        runs += !next.contains(keyOf(shown[i])) && (i == 0 || next.contains(keyOf(shown[i - 1])));
    if (order == Order::Answer) {
        for (int j = 0; j < n; ++j)
            runs += !old.contains(keyOf(answer[j])) && (j == 0 || old.contains(keyOf(answer[j - 1])));
    } else {
        runs += std::any_of(answer.cbegin(), answer.cend(), [&](const auto& row) { return !old.contains(keyOf(row)); });
    }
    if (next.size() != n || old.size() != qsizetype(shown.size()) || runs > maxRuns) {
        p.reset = true;
        return p;
    }
    for (int i = int(shown.size()) - 1; i >= 0;) {
        if (next.contains(keyOf(shown[i]))) {
            --i;
            continue;
        }
        const int last = i;
        while (i > 0 && !next.contains(keyOf(shown[i - 1])))
            --i;
        p.removals.emplace_back(i, last);
        --i;
    }
    p.from.reserve(std::size_t(n));
    for (const auto& row : shown)
        if (const auto it = next.constFind(keyOf(row)); it != next.cend())
            p.from.push_back(*it);
    for (int j = 0; j < n; ++j)
        if (!old.contains(keyOf(answer[j])))
            p.fresh.push_back(j);
    return p;
}

// Applies `answer` by a plan made for exactly these shown rows and this answer (see plan()).
template <typename Rows, typename Same, typename Replace = MoveAssign>
Applied<Rows> applyPlan(QAbstractItemModel& model, const QModelIndex& parent, int columns, Rows& shown, Rows answer,
    Plan p, Same same, Order order = Order::Answer, Replace replace = {}, int maxRuns = defaultMaxRuns)
{
    Q_ASSERT(p.fits(qsizetype(shown.size()), qsizetype(answer.size())));
    constexpr bool moveAssign = std::is_same_v<Replace, MoveAssign>;
    Applied<Rows> changes;
    Rows gone; // rows removed or replaced
    const int n = int(answer.size());
    std::vector<char> changed;
    auto report = [&] {
        int runs = 0;
        int first = -1, last = -1;
        for (int i = 0; i < int(changed.size()); ++i) {
            if (!changed[std::size_t(i)])
                continue;
            runs += i == 0 || !changed[std::size_t(i - 1)];
            first = first < 0 ? i : first;
            last = i;
        }
        if (runs > maxRuns * changedRunsPerRun) {
            emit model.dataChanged(model.index(first, 0, parent), model.index(last, columns - 1, parent));
            changes.changedRuns = 1;
            return;
        }
        for (int i = 0; i < int(changed.size()); ++i) {
            if (!changed[std::size_t(i)])
                continue;
            const int first = i;
            while (i + 1 < int(changed.size()) && changed[std::size_t(i + 1)])
                ++i;
            emit model.dataChanged(model.index(first, 0, parent), model.index(i, columns - 1, parent));
            ++changes.changedRuns;
        }
    };
    // Read without detaching: a list shared with a job still running is copied only to change it.
    auto differs = [&](int row, int from) {
        if (same(std::as_const(shown)[row], std::as_const(answer)[from]))
            return false;
        changed[std::size_t(row)] = 1;
        ++changes.changed;
        return true;
    };
    auto compare = [&](int row, int from) {
        if (!differs(row, from))
            return;
        if constexpr (moveAssign)
            gone.push_back(detail::take(shown, row));
        replace(shown[row], detail::take(answer, from));
    };
    auto finish = [&] {
        changes.spent = std::move(answer);
        detail::appendAll(changes.spent, std::move(gone));
        return std::move(changes);
    };

    if (p.sameKeys) {
        changed.assign(std::size_t(n), 0);
        if constexpr (moveAssign) {
            // Every row is the answer's or equal to it: the answer's list is taken whole, and the shown
            // one is what the model lets go of. Nothing is copied, even from a list a job still shares.
            for (int i = 0; i < n; ++i)
                differs(i, i);
            if (changes.changed)
                shown.swap(answer);
        } else {
            for (int i = 0; i < n; ++i)
                compare(i, i);
        }
        report();
        return finish();
    }
    if (p.reset) {
        detail::beginReset(model);
        shown.swap(answer);
        detail::endReset(model);
        changes.reset = true;
        return finish();
    }

    // Gone rows, in contiguous runs from the end.
    for (const auto& [first, last] : p.removals) {
        detail::beginRemove(model, parent, first, last);
        for (int i = first; i <= last; ++i)
            gone.push_back(detail::take(shown, i));
        shown.erase(shown.cbegin() + first, shown.cbegin() + last + 1);
        detail::endRemove(model);
        changes.removed += last - first + 1;
    }

    // from[i]: the answer's row for shown row i.
    std::vector<int> from = std::move(p.from);
    if (order == Order::Answer) {
        bool inOrder = true;
        for (std::size_t i = 1; i < from.size() && inOrder; ++i)
            inOrder = from[i - 1] < from[i];
        if (!inOrder) {
            const QList<QPersistentModelIndex> parents{QPersistentModelIndex(parent)};
            emit model.layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
            std::vector<int> sorted(from.size()); // new position → old position
            for (std::size_t i = 0; i < sorted.size(); ++i)
                sorted[i] = int(i);
            std::sort(sorted.begin(), sorted.end(),
                [&](int a, int b) { return from[std::size_t(a)] < from[std::size_t(b)]; });
            std::vector<int> newRow(sorted.size());
            for (std::size_t to = 0; to < sorted.size(); ++to)
                newRow[std::size_t(sorted[to])] = int(to);
            Rows reordered;
            reordered.reserve(shown.size());
            std::vector<int> reorderedFrom;
            reorderedFrom.reserve(std::size_t(n));
            for (const int at : sorted) {
                reordered.push_back(detail::take(shown, at));
                reorderedFrom.push_back(from[std::size_t(at)]);
            }
            QModelIndexList before, after;
            for (const QModelIndex& idx : detail::persistent(model)) {
                if (idx.parent() != parent)
                    continue;
                before.append(idx);
                after.append(model.index(newRow[std::size_t(idx.row())], idx.column(), parent));
            }
            shown = std::move(reordered);
            from = std::move(reorderedFrom);
            detail::changePersistent(model, before, after);
            emit model.layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
            changes.moved = true;
        }
    }

    // New rows, in contiguous runs: where the answer has them, or all at the end.
    const std::vector<int>& fresh = p.fresh;
    std::vector<char> inserted(from.size(), 0);
    auto insertRun = [&](int at, std::size_t k, std::size_t end) {
        const int count = int(end - k);
        detail::beginInsert(model, parent, at, at + count - 1);
        shown.insert(shown.cbegin() + at, count, typename Rows::value_type{});
        from.insert(from.begin() + at, std::size_t(count), -1);
        inserted.insert(inserted.begin() + at, std::size_t(count), 1);
        for (int c = 0; c < count; ++c) {
            shown[at + c] = detail::take(answer, fresh[k + std::size_t(c)]);
            from[std::size_t(at + c)] = fresh[k + std::size_t(c)];
        }
        detail::endInsert(model);
        changes.inserted += count;
    };
    if (order == Order::Shown) {
        if (!fresh.empty())
            insertRun(int(shown.size()), 0, fresh.size());
    } else {
        // Each run goes before the first shown row that comes after it in the answer.
        std::size_t k = 0;
        int at = 0;
        while (k < fresh.size()) {
            while (at < int(from.size()) && from[std::size_t(at)] < fresh[k])
                ++at;
            std::size_t end = k + 1;
            while (end < fresh.size() && (at == int(from.size()) || fresh[end] < from[std::size_t(at)]))
                ++end;
            insertRun(at, k, end);
            at += int(end - k);
            k = end;
        }
    }

    changed.assign(shown.size(), 0);
    for (int i = 0; i < int(shown.size()); ++i)
        if (!inserted[std::size_t(i)])
            compare(i, from[std::size_t(i)]);
    report();
    return finish();
}

template <typename Rows, typename KeyOf, typename Same, typename Replace = MoveAssign>
Applied<Rows> apply(QAbstractItemModel& model, const QModelIndex& parent, int columns, Rows& shown, Rows answer,
    KeyOf keyOf, Same same, Order order = Order::Answer, Replace replace = {}, int maxRuns = defaultMaxRuns)
{
    Plan p = plan(std::as_const(shown), std::as_const(answer), keyOf, order, maxRuns);
    return applyPlan(model, parent, columns, shown, std::move(answer), std::move(p), same, order, replace, maxRuns);
}

} // namespace keyed_rows
