#include "features/compose/compose_line_diff.h"

#include <QHash>
#include <QStringList>
#include <bit>
#include <cstdint>
#include <vector>

namespace compose_line_diff {
namespace {

// Suffix LCS lengths of two symbol sequences, kept as one bit row per suffix of `rows`: the
// bit-parallel form of the table L[i][j] = LCS(rows[i..], bits[j..]). Row k describes the last k
// symbols of `rows`; its bit p stands for bits[size - 1 - p], and the zero bits among the lowest q
// of row k count the LCS of those k symbols with the last q symbols of `bits`.
class SuffixLcs {
public:
    SuffixLcs(const std::vector<int>& rows, const std::vector<int>& bits, int symbols)
        : n_(qsizetype(rows.size()))
        , m_(qsizetype(bits.size()))
        , words_((m_ + 63) / 64)
        , table_(size_t(n_ + 1) * size_t(words_), ~std::uint64_t(0))
    {
        // Match vectors only for symbols present in both sequences (`symbols` counts those ids;
        // ids at or above it occur on one side only and never match).
        std::vector<std::uint64_t> match(size_t(symbols) * size_t(words_), 0);
        for (qsizetype j = 0; j < m_; ++j) {
            const int s = bits[size_t(j)];
            if (s < symbols) {
                const qsizetype p = m_ - 1 - j;
                match[size_t(s) * size_t(words_) + size_t(p / 64)] |= std::uint64_t(1) << (p % 64);
            }
        }
        for (qsizetype k = 1; k <= n_; ++k) {
            const std::uint64_t* prev = row(k - 1);
            std::uint64_t* next = table_.data() + size_t(k) * size_t(words_);
            const int s = rows[size_t(n_ - k)];
            if (s >= symbols) {
                std::copy(prev, prev + words_, next);
                continue;
            }
            const std::uint64_t* mv = match.data() + size_t(s) * size_t(words_);
            std::uint64_t carry = 0;
            for (qsizetype w = 0; w < words_; ++w) {
                const std::uint64_t v = prev[w];
                const std::uint64_t u = v & mv[w];
                const std::uint64_t s1 = v + u;
                const std::uint64_t s2 = s1 + carry;
                carry = (s1 < v || s2 < s1) ? 1 : 0;
                next[w] = s2 | (v & ~mv[w]);
            }
        }
    }

    // LCS(rows[i..], bits[j..]).
    qsizetype at(qsizetype i, qsizetype j) const
    {
        const std::uint64_t* r = row(n_ - i);
        const qsizetype q = m_ - j;
        qsizetype ones = 0;
        const qsizetype full = q / 64;
        for (qsizetype w = 0; w < full; ++w)
            ones += std::popcount(r[w]);
        if (const qsizetype rest = q % 64)
            ones += std::popcount(r[full] & ((std::uint64_t(1) << rest) - 1));
        return q - ones;
    }

private:
    const std::uint64_t* row(qsizetype k) const { return table_.data() + size_t(k) * size_t(words_); }

    qsizetype n_, m_, words_;
    std::vector<std::uint64_t> table_;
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
    const SuffixLcs lcs = transposed ? SuffixLcs(bi, ai, common) : SuffixLcs(ai, bi, common);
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
