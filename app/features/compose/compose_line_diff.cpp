#include "features/compose/compose_line_diff.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace compose_line_diff {
namespace {

// Suffix LCS lengths of two symbol sequences in bit-parallel form: the table
// L[x][y] = LCS(rows[x..], bits[y..]) kept as one bit row per suffix of `rows`. Row k describes the
// last k symbols of `rows`; its bit p stands for bits[size - 1 - p], and the zero bits among the
// lowest q bits of row k count the LCS of those k symbols with the last q symbols of `bits`.
// Only every step-th row is kept; the rows between two of them are computed again when asked for,
// so the memory stays near sqrt(n) rows and the page never touches megabytes for a diff.
class SuffixLcs {
public:
    SuffixLcs(const std::vector<int>& rows, const std::vector<int>& bits, int symbols)
        : rows_(rows)
        , n_(qsizetype(rows.size()))
        , m_(qsizetype(bits.size()))
        , words_((m_ + 63) / 64)
        , step_(std::max<qsizetype>(1, qsizetype(std::sqrt(double(n_)))))
        , mask_(size_t(words_), 0)
    {
        // The bit positions of each shared symbol in `bits` (ids at or above `symbols` never match).
        firstMatch_.assign(size_t(symbols) + 1, 0);
        for (int s : bits) {
            if (s < symbols)
                ++firstMatch_[size_t(s) + 1];
        }
        for (size_t s = 1; s < firstMatch_.size(); ++s)
            firstMatch_[s] += firstMatch_[s - 1];
        matches_.resize(size_t(firstMatch_.back()));
        std::vector<qsizetype> fill(firstMatch_.begin(), firstMatch_.end() - 1);
        for (qsizetype j = 0; j < m_; ++j) {
            const int s = bits[size_t(j)];
            if (s < symbols)
                matches_[size_t(fill[size_t(s)]++)] = m_ - 1 - j;
        }
        symbols_ = symbols;

        checkpoints_.assign(size_t(n_ / step_ + 1) * size_t(words_), 0);
        std::vector<std::uint64_t> a(static_cast<size_t>(words_), ~std::uint64_t(0));
        std::vector<std::uint64_t> b(static_cast<size_t>(words_));
        std::copy(a.begin(), a.end(), checkpoints_.begin());
        for (qsizetype k = 1; k <= n_; ++k) {
            advance(a.data(), b.data(), k);
            std::swap(a, b);
            if (k % step_ == 0)
                std::copy(a.begin(), a.end(), checkpoints_.begin() + (k / step_) * words_);
        }
        segment_.resize(size_t(step_ + 1) * size_t(words_));
    }

    // LCS(rows[x..], bits[y..]).
    qsizetype at(qsizetype x, qsizetype y)
    {
        const std::uint64_t* r = row(n_ - x);
        const qsizetype q = m_ - y;
        qsizetype ones = 0;
        const qsizetype full = q / 64;
        for (qsizetype w = 0; w < full; ++w)
            ones += std::popcount(r[w]);
        if (const qsizetype rest = q % 64)
            ones += std::popcount(r[full] & ((std::uint64_t(1) << rest) - 1));
        return q - ones;
    }

private:
    // Row k from row k - 1: one more symbol of `rows`, taken from its end.
    void advance(const std::uint64_t* prev, std::uint64_t* next, qsizetype k)
    {
        const int s = rows_[size_t(n_ - k)];
        if (s >= symbols_) {
            std::copy(prev, prev + words_, next);
            return;
        }
        const qsizetype from = firstMatch_[size_t(s)], to = firstMatch_[size_t(s) + 1];
        for (qsizetype t = from; t < to; ++t)
            mask_[size_t(matches_[size_t(t)] / 64)] |= std::uint64_t(1) << (matches_[size_t(t)] % 64);
        std::uint64_t carry = 0;
        for (qsizetype w = 0; w < words_; ++w) {
            const std::uint64_t v = prev[w];
            const std::uint64_t u = v & mask_[size_t(w)];
            const std::uint64_t s1 = v + u;
            const std::uint64_t s2 = s1 + carry;
            carry = (s1 < v || s2 < s1) ? 1 : 0;
            next[w] = s2 | (v & ~mask_[size_t(w)]);
        }
        for (qsizetype t = from; t < to; ++t)
            mask_[size_t(matches_[size_t(t)] / 64)] = 0;
    }

    // Row k, computing its stretch again from the kept row below it when needed. A stretch holds
    // rows base..base + step, so that the two neighbouring rows a walk step asks for share one.
    const std::uint64_t* row(qsizetype k)
    {
        if (segmentBase_ < 0 || k < segmentBase_ || k > segmentBase_ + step_) {
            segmentBase_ = (std::max<qsizetype>(k - 1, 0) / step_) * step_;
            const auto kept = checkpoints_.begin() + (segmentBase_ / step_) * words_;
            std::copy(kept, kept + words_, segment_.begin());
            const qsizetype last = std::min(segmentBase_ + step_, n_);
            for (qsizetype r = segmentBase_ + 1; r <= last; ++r) {
                advance(segment_.data() + (r - 1 - segmentBase_) * words_,
                    segment_.data() + (r - segmentBase_) * words_, r);
            }
        }
        return segment_.data() + (k - segmentBase_) * words_;
    }

    const std::vector<int>& rows_;
    qsizetype n_, m_, words_, step_;
    int symbols_ = 0;
    std::vector<qsizetype> firstMatch_;
    std::vector<qsizetype> matches_;
    std::vector<std::uint64_t> mask_;
    std::vector<std::uint64_t> checkpoints_;
    std::vector<std::uint64_t> segment_;
    qsizetype segmentBase_ = -1;
};

} // namespace
} // namespace compose_line_diff

using compose_line_diff::SuffixLcs;

qint64 lineDiffCells(const QString& oldText, const QString& newText)
{
    return (qint64(oldText.count(QLatin1Char('\n'))) + 2) * (qint64(newText.count(QLatin1Char('\n'))) + 2);
}

QList<DiffLine> computeLineDiff(const QString& oldText, const QString& newText)
{
    const QStringList a = oldText.split(QLatin1Char('\n'));
    const QStringList b = newText.split(QLatin1Char('\n'));
    const qsizetype n = a.size(), m = b.size();

    // Lines become symbols: equal ids for equal texts. Lines found in both texts get the ids
    // below `common`, the others ids from `common` on, so that they never match.
    QHash<QString, int> inB;
    inB.reserve(m);
    for (const QString& line : b)
        inB.insert(line, 0);
    QHash<QString, int> ids;
    ids.reserve(n + m);
    std::vector<int> ai(static_cast<size_t>(n)), bi(static_cast<size_t>(m));
    int common = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!inB.contains(a[i]))
            continue;
        auto it = ids.constFind(a[i]);
        if (it == ids.constEnd())
            it = ids.insert(a[i], common++);
        ai[size_t(i)] = *it;
    }
    const int lonely = common; // any id at or above `common` matches nothing
    for (qsizetype i = 0; i < n; ++i) {
        if (!inB.contains(a[i]))
            ai[size_t(i)] = lonely;
    }
    for (qsizetype j = 0; j < m; ++j)
        bi[size_t(j)] = ids.value(b[j], lonely + 1);

    // The bit rows run along the longer text, so the table stays near (n x m) / 64 words.
    const bool transposed = n > m;
    SuffixLcs lcs = transposed ? SuffixLcs(bi, ai, common) : SuffixLcs(ai, bi, common);
    const auto table = [&](qsizetype i, qsizetype j) { return transposed ? lcs.at(j, i) : lcs.at(i, j); };

    QList<DiffLine> out;
    out.reserve(n + m);
    qsizetype i = 0, j = 0;
    while (i < n && j < m) {
        if (ai[size_t(i)] == bi[size_t(j)]) {
            out.append({DiffOp::Equal, a[i]});
            ++i;
            ++j;
        } else if (table(i + 1, j) < table(i, j + 1)) {
            out.append({DiffOp::Insert, b[j]});
            ++j;
        } else {
            out.append({DiffOp::Delete, a[i]});
            ++i;
        }
    }
    for (; i < n; ++i)
        out.append({DiffOp::Delete, a[i]});
    for (; j < m; ++j)
        out.append({DiffOp::Insert, b[j]});
    return out;
}
