/*
 * Checks computeLineDiff against a slow reference that builds a full table of common-subsequence
 * lengths. computeLineDiff splits two texts on line feeds and marks each line as kept, deleted or
 * inserted. Fixed cases pin the exact output, rendered as one string. Random texts check that both
 * give the same lines. lineDiffCells is checked against the table size each pair of texts would
 * need, up to the limit maxLineDiffCells.
 */
#include "features/compose/compose_line_diff.h"

#include "test_main.h"
#include <QRandomGenerator>
#include <QtTest>

namespace tst_compose_line_diff {

namespace {

// The comparison as a plain table: fill from the end, then walk from the start, deleting before
// inserting on a tie. The fast diff must give exactly these lines.
QList<DiffLine> tableDiff(const QString& oldText, const QString& newText)
{
    // split('\n') never gives an empty list: "" is one empty line, and a trailing line feed adds
    // an empty last line. This is why two empty texts diff to "=" and "a\nb" against "a\nb\n" ends
    // with "+".
    const QStringList a = oldText.split('\n'), b = newText.split('\n');
    const qsizetype n = a.size(), m = b.size();
    // l[i][j] holds the length of the longest common subsequence of a[i..] and b[j..]; the extra
    // row and column stay 0 as the base for the fill from the end.
    std::vector<std::vector<int>> l(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    }
    QList<DiffLine> out;
    qsizetype i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            out.append({DiffOp::Equal, a[i++]});
            ++j;
        } else if (l[i + 1][j] < l[i][j + 1]) {
            out.append({DiffOp::Insert, b[j++]});
        } else {
            out.append({DiffOp::Delete, a[i++]});
        }
    }
    // Once one side runs out, the rest of the other side is all deletes or all inserts.
    while (i < n)
        out.append({DiffOp::Delete, a[i++]});
    while (j < m)
        out.append({DiffOp::Insert, b[j++]});
    return out;
}

QString render(const QList<DiffLine>& lines)
{
    QStringList out;
    for (const DiffLine& line : lines)
        out.append((line.op == DiffOp::Equal ? "=" : line.op == DiffOp::Insert ? "+" : "-") + line.text);
    return out.join('|');
}

} // namespace

class TestComposeLineDiff : public QObject {
    Q_OBJECT

private slots:
    void cases_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("diff");
        QTest::newRow("same text") << "a\nb"
                                   << "a\nb"
                                   << "=a|=b";
        QTest::newRow("a to b") << "a"
                                << "b"
                                << "-a|+b";
        QTest::newRow("final line feed added") << "a\nb"
                                               << "a\nb\n"
                                               << "=a|=b|+";
        QTest::newRow("x,y against y,x") << "x\ny"
                                         << "y\nx"
                                         << "-x|=y|+x";
        QTest::newRow("empty old text") << ""
                                        << "new"
                                        << "-|+new";
        QTest::newRow("carriage returns") << "a\r\nb\r\nc"
                                          << "a\nb\nc"
                                          << "-a\r|-b\r|+a|+b|=c";
        QTest::newRow("changed middle line") << "a\nb\nc"
                                             << "a\nB\nc"
                                             << "=a|-b|+B|=c";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "=";
    }
    void cases()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QTEST(render(computeLineDiff(oldText, newText)), "diff");
        // Given the line above passed, this also holds the reference to the expected output, so a
        // wrong table fails here too.
        QCOMPARE(render(tableDiff(oldText, newText)), render(computeLineDiff(oldText, newText)));
    }

    // Small alphabets make many ties and repeated lines, where the walk's choices matter. Sizes
    // cross the 64-line word boundary, and both orientations of the bit table are used.
    void matchesThePlainTable()
    {
        // A fixed seed makes every run draw the same texts.
        QRandomGenerator random(20261215);
        const QStringList alphabet{"a", "b", "c", "", "a\r"};
        for (int round = 0; round < 400; ++round) {
            const auto text = [&](int lines) {
                QStringList out;
                for (int k = 0; k < lines; ++k)
                    out.append(alphabet[random.bounded(round % 2 ? 3 : int(alphabet.size()))]);
                return out.join('\n');
            };
            // The last 100 rounds go up to 149 lines. A draw of 0 lines still yields one empty
            // line after the split.
            const int maxLines = round < 300 ? 12 : 150;
            const QString oldText = text(random.bounded(maxLines)), newText = text(random.bounded(maxLines));
            QCOMPARE(computeLineDiff(oldText, newText), tableDiff(oldText, newText));
        }
    }

    void cellsOfTheTable()
    {
        // The expected counts are (lines + 1) times (lines + 1): "" and "" are one line each,
        // giving 2 × 2 = 4, and 2 and 3 lines give 3 × 4.
        QCOMPARE(lineDiffCells("", ""), 4);
        QCOMPARE(lineDiffCells("a\nb", "a\nb\n"), 3 * 4);
        // Two texts of 5,999 lines make a table of exactly 36 million cells, the most compared.
        const QString lines5999 = QString("x\n").repeated(5998) + "x";
        // 6,000 × 6,000 is exactly the limit; one more old line makes 6,001 × 6,000 and goes over
        // it.
        QCOMPARE(lineDiffCells(lines5999, lines5999), maxLineDiffCells);
        QVERIFY(lineDiffCells(lines5999 + "\ny", lines5999) > maxLineDiffCells);
    }
};

} // namespace tst_compose_line_diff

VORNICK_TEST_GUILESS_MAIN(tst_compose_line_diff, TestComposeLineDiff)
#include "tst_compose_line_diff.moc"
