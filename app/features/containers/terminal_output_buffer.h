#pragma once
#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A lenient streaming UTF-8 decoder: each maximal ill-formed subsequence becomes one U+FFFD, and a
// sequence cut at the end of one piece is completed by the next.
class Utf8StreamDecoder {
public:
    // The text of `bytes`, without the trailing incomplete sequence, which waits for the next call.
    QString decode(const QByteArray& bytes);
    // Ends the input: one U+FFFD when a sequence was left incomplete, else nothing.
    QString flush();

private:
    char32_t codePoint_ = 0;
    int needed_ = 0;
    int seen_ = 0;
    unsigned char lower_ = 0x80;
    unsigned char upper_ = 0xBF;
};

// The output of a remote shell as lines of text. Output only appends lines at the bottom; the cursor
// lives on the last line and moves only sideways; CR, BS, HT, cursor-column moves and erase-in-line
// are honoured, every other escape sequence is swallowed.
//
// Bounds: 10,000 lines; a line holds at most `maxLineLength` code points (output past it continues on
// a new line) and all lines together at most `maxTotalLength` (the oldest lines go first), so output
// without LF cannot grow without end.
//
// Blanks left by moving the cursor past a line's end are not stored cell by cell: a far cursor move
// costs the same as a near one, so every kind of output feeds at the speed of plain text.
class TerminalOutputBuffer {
public:
    static constexpr int maxLines = 10000;
    static constexpr int maxLineLength = 65536;
    static constexpr qsizetype maxTotalLength = 2 * 1024 * 1024;

    TerminalOutputBuffer();
    ~TerminalOutputBuffer();

    // Feeds decoded text; escape sequences may be split across calls.
    void write(const QString& text);
    // Feeds raw UTF-8 bytes, split anywhere.
    void addBytes(const QByteArray& bytes);
    // Ends the byte input: an incomplete sequence left over is written as one U+FFFD.
    void finish();
    // The lines without trailing white space, joined with LF.
    QString toString() const;

    // For an incremental view: lines are numbered from the first line ever held; earlier lines never
    // change once a later one exists.
    qint64 firstLineNumber() const { return dropped_; }
    int lineCount() const { return int(lines_.size()); }
    // The line at `index` (0 = the oldest held) as shown: trailing white space removed.
    QString lineText(int index) const;
    // Code points held in all lines.
    qsizetype totalLength() const { return total_; }

private:
    enum class State { Text, Escape, Csi, Osc, OscEscape };

    // Runs of stored code points at their columns, in column order and not overlapping; the columns
    // between them and after the last one up to `width` are blanks.
    struct Line {
        struct Run {
            qsizetype column;
            std::u32string text;
            qsizetype end() const { return column + qsizetype(text.size()); }
        };
        std::vector<Run> runs;
        qsizetype width = 0;

        void put(qsizetype column, char32_t c);
        // Blanks over the stored code points in [0, end).
        void blank(qsizetype end);
        // Drops everything from `column` on.
        void truncate(qsizetype column);
    };

    void put(char32_t c);
    void control(char32_t final);
    void newLine();
    Line& current() { return lines_.back(); }

    std::deque<Line> lines_;
    qint64 dropped_ = 0;
    qsizetype total_ = 0;
    qsizetype column_ = 0;
    State state_ = State::Text;
    QString params_;
    std::unique_ptr<Utf8StreamDecoder> decoder_;
};
