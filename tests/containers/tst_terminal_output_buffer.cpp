/*
 * Feeds TerminalOutputBuffer text, raw bytes and end-of-input marks, then checks the plain text it
 * renders. It also checks the caps on line count, line length and total length, and that a
 * TerminalOutputView updated by sync shows the same text after every piece. Each render row goes
 * through feed() in order on a fresh buffer, so an escape sequence or UTF-8 character split across
 * pieces must be held by the buffer between calls. The cap tests read lineCount, lineText,
 * firstLineNumber and totalLength after large inputs to see what was dropped and what was kept.
 */
#include "features/containers/terminal_output_buffer.h"
#include "features/containers/terminal_output_view.h"
#include "test_main.h"

#include <QtTest>

namespace tst_terminal_output_buffer {

namespace {

// A piece of input: text goes to write, bytes to addBytes, and the word "finish" (as a QVariant
// of type bool) ends the byte input.
using Pieces = QVariantList;

// Pieces are applied strictly in list order, so a finish placed between byte pieces ends the
// pending byte input at that point.
void feed(TerminalOutputBuffer& buffer, const Pieces& pieces)
{
    for (const QVariant& piece : pieces) {
        // The type of the variant picks the path: QByteArray goes to the byte decoder, any bool
        // calls finish whatever its value, and everything else is converted to a string and
        // written as text.
        if (piece.typeId() == QMetaType::QByteArray)
            buffer.addBytes(piece.toByteArray());
        else if (piece.typeId() == QMetaType::Bool)
            buffer.finish();
        else
            buffer.write(piece.toString());
    }
}

// This is a single escape character, joined with plain strings to build CSI and OSC sequences in
// the rows below.
const QString esc = QStringLiteral("\x1b");

} // namespace

class TestTerminalOutputBuffer : public QObject {
    Q_OBJECT

private slots:
    // Each row gives input pieces and the exact toString() result; the expected strings already
    // have trailing spaces trimmed per line.
    void render_data()
    {
        QTest::addColumn<Pieces>("input");
        QTest::addColumn<QString>("expected");
        const QVariant finish(true);
        // text() wraps input as QString, so it reaches write(); bytes() wraps it as QByteArray, so
        // it reaches addBytes() and the UTF-8 decoder.
        auto text = [](const char* s) { return QVariant(QString::fromUtf8(s)); };
        auto bytes = [](const char* s) { return QVariant(QByteArray(s)); };

        QTest::newRow("CR overwrites from the start") << Pieces{text("ab\rX")} << "Xb";
        QTest::newRow("BS moves without erasing") << Pieces{text("abc\b\bX")} << "aXc";
        QTest::newRow("DEL moves like BS") << Pieces{text("ab\x7fX")} << "aX";
        QTest::newRow("BS stops at column 0") << Pieces{text("\b\bX")} << "X";
        // 'a' leaves the cursor at column 1, and the tab moves it to column 8, so seven spaces
        // come before 'b'.
        QTest::newRow("HT to the next multiple of 8") << Pieces{text("a\tb")} << "a       b";
        // After eight characters the cursor already sits on a multiple of 8, so the tab still
        // moves a full stop, from 8 to 16.
        QTest::newRow("HT after eight characters") << Pieces{text("abcdefgh\tX")} << "abcdefgh        X";
        QTest::newRow("styles are dropped") << Pieces{QVariant(esc + "[31mred" + esc + "[0m")} << "red";
        QTest::newRow("a sequence split across writes") << Pieces{QVariant(esc + "[3"), text("1mok")} << "ok";
        QTest::newRow("erase whole line") << Pieces{QVariant("some text" + esc + "[2K")} << "";
        // CR returns to column 0 and 2C moves to column 2; 1K blanks columns 0 through 2, so the
        // cursor column is included.
        QTest::newRow("erase to the cursor pads with spaces")
            << Pieces{QVariant("abcdef\r" + esc + "[2C" + esc + "[1K")} << "   def";
        QTest::newRow("erase from the cursor") << Pieces{QVariant("abcdef\r" + esc + "[3C" + esc + "[K")} << "abc";
        QTest::newRow("erase from the cursor, 0") << Pieces{QVariant("abcdef\r" + esc + "[3C" + esc + "[0K")} << "abc";
        // "ab" leaves the cursor at 2, 5C moves it to 7, and K erases nothing stored; the blank
        // gap is not drawn.
        QTest::newRow("erase past the end changes nothing")
            << Pieces{QVariant("ab" + esc + "[5C" + esc + "[K")} << "ab";
        QTest::newRow("cursor back") << Pieces{QVariant("abcdef" + esc + "[2DX")} << "abcdXf";
        QTest::newRow("cursor back stops at 0") << Pieces{QVariant("ab" + esc + "[9DX")} << "Xb";
        // The G column is 1-based: column 5 is index 4, so four spaces come before 'x'.
        QTest::newRow("column 5 pads with four spaces") << Pieces{QVariant(esc + "[5Gx")} << "    x";
        QTest::newRow("column 0 is the first") << Pieces{QVariant("ab" + esc + "[0Gx")} << "xb";
        QTest::newRow("column without number is the first") << Pieces{QVariant("ab" + esc + "[Gx")} << "xb";
        // 999999 is clamped to 65535, so 'x' lands after 65535 spaces.
        QTest::newRow("count clamped to 65535")
            << Pieces{QVariant(esc + "[999999Cx")} << QString(65535, QLatin1Char(' ')) + "x";
        // A count too large for 64 bits is read as no count, which moves one column.
        QTest::newRow("count past 64 bits reads as none") << Pieces{QVariant(esc + "[99999999999999999999Cx")} << " x";
        QTest::newRow("sign and spaces are accepted") << Pieces{QVariant(esc + "[ +3 Cx")} << "   x";
        QTest::newRow("only the first parameter counts") << Pieces{QVariant(esc + "[2;7Cx")} << "  x";
        // The digit 5 after the 128th parameter character is dropped, so the move is one column,
        // as with no count.
        QTest::newRow("parameters cut at 128")
            << Pieces{QVariant(esc + "[" + QString(128, QLatin1Char('0')) + "5Cx")} << " x";
        // Over-long parameters still consume the whole sequence up to 'm', so nothing of it is
        // drawn.
        QTest::newRow("200 parameter characters draw nothing")
            << Pieces{QVariant(esc + "[" + QString(200, QLatin1Char('1')) + "mx")} << "x";
        QTest::newRow("OSC ended by BEL") << Pieces{QVariant(esc + "]0;title\atext")} << "text";
        QTest::newRow("OSC ended by ESC backslash") << Pieces{QVariant(esc + "]0;title" + esc + "\\text")} << "text";
        // Only the one character after ESC is swallowed, so '(' goes and 'B' is drawn.
        QTest::newRow("ESC and one other character") << Pieces{QVariant(esc + "(B")} << "B";
        QTest::newRow("other controls are ignored") << Pieces{text("a\x01\x07\x0b\x0c"
                                                                   "b")}
                                                    << "ab";
        // U+0085 is a C1 control when it arrives as text; it is kept and drawn, unlike the C0
        // controls in the row above.
        QTest::newRow("C1 controls are drawn")
            << Pieces{QVariant(QStringLiteral("a\u0085b"))} << QStringLiteral("a\u0085b");
        QTest::newRow("trailing spaces trimmed") << Pieces{text("abc   \nx  ")} << "abc\nx";
        QTest::newRow("empty buffer") << Pieces{} << "";
        QTest::newRow("euro split over two byte pieces") << Pieces{bytes("\xE2\x82"), bytes("\xAC")} << "€";
        // finish turns the two held bytes into a single replacement character.
        QTest::newRow("incomplete sequence at finish") << Pieces{bytes("\xE2\x82"), finish} << "\uFFFD";
        QTest::newRow("finish without bytes") << Pieces{text("a"), finish} << "a";
        QTest::newRow("emoji over four pieces")
            << Pieces{bytes("\xF0"), bytes("\x9F"), bytes("\x98"), bytes("\x80")} << QStringLiteral("😀");
        // The ASCII byte cuts the pending sequence, which gives one replacement, and then 'A' is
        // decoded normally.
        QTest::newRow("cut sequence then ASCII") << Pieces{bytes("\xE2\x82"
                                                                 "A")}
                                                 << "\uFFFD"
                                                    "A";
        // The lead byte becomes a replacement, and '(' is decoded again as its own character
        // instead of being swallowed.
        QTest::newRow("bad continuation") << Pieces{bytes("\xC3\x28")} << "\uFFFD(";
        QTest::newRow("encoded surrogate: one per byte") << Pieces{bytes("\xED\xA0\x80")} << "\uFFFD\uFFFD\uFFFD";
        QTest::newRow("overlong form") << Pieces{bytes("\xC0\xAF")} << "\uFFFD\uFFFD";
        QTest::newRow("invalid lead byte") << Pieces{bytes("a\xFF"
                                                           "b")}
                                           << "a\uFFFD"
                                              "b";
        // Escape sequences that arrive as bytes are decoded first and then parsed like text.
        QTest::newRow("escape sequence in bytes") << Pieces{bytes("\x1b[32mgo\x1b[0m")} << "go";
        // Blanks after a far cursor move are not stored, yet read and edit like spaces.
        const QString sp = QStringLiteral(" ");
        // x lands at column 200; after CR and 100C, y lands at column 100, so 100 blanks, y, 99
        // blanks (101 to 199) and then x.
        QTest::newRow("far move, then writing inside its blanks")
            << Pieces{QVariant(esc + "[200Cx\r" + esc + "[100Cy")} << sp.repeated(100) + "y" + sp.repeated(99) + "x";
        // z lands at column 100 with the cursor at 101; two BS move to 99, where y is written, so
        // 99 blanks and then "yz".
        QTest::newRow("writing backwards into blanks")
            << Pieces{QVariant(esc + "[100Cz\b\by")} << sp.repeated(99) + "yz";
        // a is at 0, 3C moves to 4 for b, 70G is index 69 for c, and after CR, 2C moves to 2 for
        // d; columns 5 to 68 are the 64 blanks.
        QTest::newRow("near moves store their blanks")
            << Pieces{QVariant("a" + esc + "[3Cb" + esc + "[70Gc\r" + esc + "[2Cd")} << "a d b" + sp.repeated(64) + "c";
        // cd sits at columns 302 and 303, and K from column 150 erases them, leaving "ab" with the
        // gap trimmed.
        QTest::newRow("erase from the cursor inside blanks")
            << Pieces{QVariant("ab" + esc + "[300Ccd\r" + esc + "[150C" + esc + "[K")} << "ab";
        // 1K blanks columns 0 to 150, which covers "ab", so 302 blanks remain before "cd".
        QTest::newRow("erase to the cursor over sparse text")
            << Pieces{QVariant("ab" + esc + "[300Ccd\r" + esc + "[150C" + esc + "[1K")} << sp.repeated(302) + "cd";
        // 2K blanks the line but leaves the cursor at 3; 300G is index 299, so 'q' follows 299
        // spaces.
        QTest::newRow("erase the line, then a far column")
            << Pieces{QVariant("abc" + esc + "[2K" + esc + "[300Gq")} << sp.repeated(299) + "q";
        // x is at column 106 (cursor 6 plus 100); 1K at column 2 blanks only "abc", and the 100
        // blanks between 'f' and 'x' stay.
        QTest::newRow("erase to the cursor in the middle of a run")
            << Pieces{QVariant("abcdef" + esc + "[100Cx\r" + esc + "[2C" + esc + "[1K")}
            << "   def" + sp.repeated(100) + "x";
    }
    // A new buffer per row keeps state such as held bytes or a half-read sequence from leaking
    // between rows.
    void render()
    {
        QFETCH(Pieces, input);
        QFETCH(QString, expected);
        TerminalOutputBuffer buffer;
        feed(buffer, input);
        QCOMPARE(buffer.toString(), expected);
    }

    void lineCountIsCapped()
    {
        TerminalOutputBuffer buffer;
        buffer.write(QStringLiteral("first"));
        // "first" plus 10001 line feeds make 10002 lines; keeping the newest 10000 leaves only
        // empty lines, joined by 9999 line feeds.
        buffer.write(QString(10001, QLatin1Char('\n')));
        QCOMPARE(buffer.lineCount(), 10000);
        QVERIFY(!buffer.toString().contains(QLatin1String("first")));
        QCOMPARE(buffer.toString(), QString(9999, QLatin1Char('\n')));
    }

    // Output without LF: the current line stops at its cap and goes on in a new one.
    void lineLengthIsCapped()
    {
        TerminalOutputBuffer buffer;
        // With no line feed, the line fills to maxLineLength and the last 10 characters start a
        // second line.
        buffer.write(QString(TerminalOutputBuffer::maxLineLength + 10, QLatin1Char('x')));
        QCOMPARE(buffer.lineCount(), 2);
        QCOMPARE(buffer.lineText(0).size(), TerminalOutputBuffer::maxLineLength);
        QCOMPARE(buffer.lineText(1), QString(10, QLatin1Char('x')));
        // A cursor move still reaches the far columns of a full line.
        buffer.write(QStringLiteral("\n") + esc + QStringLiteral("[65535Gy"));
        QCOMPARE(buffer.lineText(2).size(), 65535);
        QVERIFY(buffer.lineText(2).endsWith(QLatin1Char('y')));
    }

    // A megabyte of far cursor moves keeps what a cell-by-cell padding kept: each line 65,535 blanks
    // and its x, as many lines as the total bound holds, counted by their shown width.
    void farCursorMovesKeepTheirText()
    {
        // Each repetition is 10 bytes: ESC, '[', five digits, 'C', 'x' and LF.
        const QByteArray line = "\x1b[65535Cx\n";
        // 1048576 / 10 gives 104857 lines of input.
        const int count = int(1024 * 1024 / line.size());
        TerminalOutputBuffer buffer;
        buffer.addBytes(line.repeated(count));
        const QString expected = QString(65535, QLatin1Char(' ')) + QLatin1Char('x');
        // Each shown line is 65535 blanks plus 'x', 65536 wide, so kept lines fit whole in
        // maxTotalLength.
        const int kept = int(TerminalOutputBuffer::maxTotalLength / expected.size());
        // The extra line is the empty one after the final LF; it counts in lineCount but adds
        // nothing to totalLength.
        QCOMPARE(buffer.lineCount(), kept + 1);
        QCOMPARE(buffer.firstLineNumber(), qint64(count - kept));
        for (int i = 0; i < kept; ++i)
            QCOMPARE(buffer.lineText(i), expected);
        QCOMPARE(buffer.lineText(kept), QString());
        QCOMPARE(buffer.totalLength(), qsizetype(kept) * expected.size());
        // Erasing gives the blanks back to the bound.
        buffer.write(QStringLiteral("ab") + esc + QStringLiteral("[500Ccd") + esc + QStringLiteral("[2K"));
        QCOMPARE(buffer.totalLength(), qsizetype(kept) * expected.size());
    }

    // Long lines: the oldest go first once all text together passes its cap; the newest stay whole.
    void totalTextIsCapped()
    {
        TerminalOutputBuffer buffer;
        const QString chunk(TerminalOutputBuffer::maxLineLength, QLatin1Char('z'));
        // Eight chunks more than the total cap holds force the oldest lines to be dropped.
        const int lines = int(TerminalOutputBuffer::maxTotalLength / chunk.size()) + 8;
        for (int i = 0; i < lines; ++i)
            buffer.write(chunk);
        buffer.write(QStringLiteral("end"));
        // The bound may run over by at most one line, because the newest lines stay whole.
        QVERIFY(buffer.totalLength() <= TerminalOutputBuffer::maxTotalLength + TerminalOutputBuffer::maxLineLength);
        QVERIFY(buffer.lineCount() < lines);
        QVERIFY(buffer.firstLineNumber() > 0);
        QCOMPARE(buffer.lineText(buffer.lineCount() - 1), QStringLiteral("end"));
        // Each chunk fills exactly one line, so "end" starts a new line and the chunk before it is
        // untouched.
        QCOMPARE(buffer.lineText(buffer.lineCount() - 2), chunk);
    }

    // The view follows the buffer piece by piece (appending, rewriting the last line, dropping the
    // first) and always shows the buffer's text.
    void viewFollowsIncrementally_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("lines and a progress bar")
            << QStringList{"$ ls\n", "a b c\n$ ", "[##   ] 40%", "\r[#####] 100%", "\n$ "};
        QTest::newRow("erase and colours") << QStringList{"abc", "\x1b[2K", "def\n", "\x1b[31mred\x1b[0m\n"};
        QTest::newRow("one line over many pieces") << QStringList{"a", "b", "c", "\b", "X", "\n"};
        QStringList flood;
        for (int i = 0; i < 30; ++i)
            flood << QStringLiteral("line %1\n").arg(i).repeated(500);
        QTest::newRow("more lines than kept") << flood;
        QTest::newRow("every shown line dropped at once")
            << QStringList{"old\n", QString(10005, QLatin1Char('\n')), "new"};
    }
    void viewFollowsIncrementally()
    {
        QFETCH(QStringList, pieces);
        TerminalOutputBuffer buffer;
        TerminalOutputView view;
        for (const QString& piece : pieces) {
            buffer.write(piece);
            // sync runs after every write, so each partial state, such as a line being rewritten
            // by CR, is checked against the buffer.
            view.sync(buffer);
            QCOMPARE(view.toPlainText(), buffer.toString());
        }
    }
};

} // namespace tst_terminal_output_buffer

// The moc include below is needed because a Q_OBJECT class is declared in this .cpp file.
VORNICK_TEST_MAIN(tst_terminal_output_buffer, TestTerminalOutputBuffer)
#include "tst_terminal_output_buffer.moc"
