/*
 * Turns a remote shell's byte stream into a bounded list of lines. Utf8StreamDecoder carries a
 * partial sequence across calls and yields UTF-16 text. write passes that text through a small
 * escape-sequence state machine: printable code points go to put, LF goes to newLine, and CSI
 * finals go to control. Each Line holds sparse runs and a width; total_ is the sum of all widths,
 * so newLine can drop the oldest lines once either the line count or the total passes its bound,
 * and dropped_ numbers the lines for readers.
 */
#include "features/containers/terminal_output_buffer.h"

#include <algorithm>
#include <limits>

namespace terminal_output_buffer {

constexpr char32_t replacement = 0xFFFD;
// Parameter text beyond 128 code points is ignored; only the first parameter is ever read.
constexpr qsizetype maxParams = 128;
// Upper bound for the clamped count and for forward cursor moves.
constexpr qsizetype maxColumn = 65535;
// Blanks shorter than this between stored text are stored as spaces: fewer runs per line.
constexpr qsizetype storedGap = 64;

// Code points above the BMP become a surrogate pair: U+1F600 is appended as two QChars.
void appendCodePoint(QString& out, char32_t c)
{
    if (c < 0x10000) {
        out.append(QChar(char16_t(c)));
    } else {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    }
}

// The parameter text up to its first ";" as a decimal integer (sign and surrounding white space
// allowed); 0 when it is empty, not a number or too large for 64 bits.
qint64 firstParameter(const QString& params)
{
    // With no ";", indexOf returns -1 and left(-1) keeps the whole text. Examples: "5;3" gives 5,
    // "" gives 0, and "?25" gives 0 because "?" is not a digit.
    const QString part = params.left(params.indexOf(QLatin1Char(';'))).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == QLatin1Char('+') || part[i] == QLatin1Char('-'))) {
        negative = part[i] == QLatin1Char('-');
        ++i;
    }
    if (i == part.size())
        return 0;
    quint64 value = 0;
    // A negative value may reach 2^63 in magnitude, so the minimum qint64 is accepted.
    const quint64 limit
        = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < part.size(); ++i) {
        const char16_t u = part[i].unicode();
        if (u < u'0' || u > u'9')
            return 0;
        const quint64 digit = u - u'0';
        // value * 10 + digit stays within the limit exactly when value <= (limit - digit) / 10 in
        // integer division; the check comes before the multiplication, so nothing overflows.
        if (value > (limit - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    // Negation is done in unsigned arithmetic, so a magnitude of 2^63 converts to the minimum
    // qint64.
    return negative ? qint64(0 - value) : qint64(value);
}

bool isWhiteSpace(char32_t c)
{
    return QChar::isSpace(c);
}

} // namespace terminal_output_buffer

QString Utf8StreamDecoder::decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    // The decoder's state lives in members, so a sequence cut at the end of one call continues in
    // the next; reset runs only when a sequence ends.
    auto reset = [this] {
        codePoint_ = 0;
        needed_ = 0;
        seen_ = 0;
        lower_ = 0x80;
        upper_ = 0xBF;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed_ == 0) {
            if (byte < 0x80) {
                out.append(QChar(char16_t(byte)));
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed_ = 1;
                codePoint_ = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // lower_ and upper_ narrow the range of the first continuation byte only: after E0
                // it must be A0..BF (no overlong forms), after ED 80..9F (no surrogates), after F0
                // 90..BF, and after F4 80..8F (nothing above U+10FFFF).
                if (byte == 0xE0)
                    lower_ = 0xA0;
                if (byte == 0xED)
                    upper_ = 0x9F;
                needed_ = 2;
                codePoint_ = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    lower_ = 0x90;
                if (byte == 0xF4)
                    upper_ = 0x8F;
                needed_ = 3;
                codePoint_ = byte & 0x07;
            } else {
                // C0, C1, F5..FF and stray continuation bytes each give one U+FFFD.
                out.append(QChar(char16_t(terminal_output_buffer::replacement)));
            }
            continue;
        }
        if (byte < lower_ || byte > upper_) {
            // The sequence so far is one maximal ill-formed part; the byte starts afresh.
            reset();
            out.append(QChar(char16_t(terminal_output_buffer::replacement)));
            // The offending byte is read again as the start of a new sequence: E2 82 41 gives
            // U+FFFD and then "A".
            --i;
            continue;
        }
        // Restores the full continuation range once the first continuation byte has passed.
        lower_ = 0x80;
        upper_ = 0xBF;
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (++seen_ == needed_) {
            terminal_output_buffer::appendCodePoint(out, codePoint_);
            reset();
        }
    }
    return out;
}

QString Utf8StreamDecoder::flush()
{
    if (needed_ == 0)
        return {};
    codePoint_ = 0;
    needed_ = 0;
    seen_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
    return QString(QChar(char16_t(terminal_output_buffer::replacement)));
}

TerminalOutputBuffer::TerminalOutputBuffer()
{
    // Keeps at least one line at all times, which current() relies on; newLine keeps the invariant
    // because it never drops the line it has just added.
    lines_.emplace_back();
}

TerminalOutputBuffer::~TerminalOutputBuffer() = default;

void TerminalOutputBuffer::write(const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is joined into one code point so it occupies one column; a lone
        // surrogate passes through as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
        }
        switch (state_) {
        case State::Osc:
        case State::OscEscape:
            // OSC ends at BEL or at ESC followed by "\"; every code point inside it is swallowed,
            // and an ESC followed by anything else stays in the OSC.
            if (c == 0x07 || (state_ == State::OscEscape && c == 0x5C))
                state_ = State::Text;
            else
                state_ = c == 0x1B ? State::OscEscape : State::Osc;
            continue;
        case State::Escape:
            // After ESC, "[" opens a CSI and "]" opens an OSC; any other code point is dropped
            // with the ESC, and text resumes with the next code point.
            state_ = c == 0x5B ? State::Csi : c == 0x5D ? State::Osc : State::Text;
            params_.clear();
            continue;
        case State::Csi:
            // Code points from 0x40 through 0x7E end a CSI; everything else, control characters
            // included, is gathered as parameter text.
            if (c < 0x40 || c > 0x7E) {
                if (params_.size() < terminal_output_buffer::maxParams)
                    terminal_output_buffer::appendCodePoint(params_, c);
            } else {
                control(c);
                state_ = State::Text;
            }
            continue;
        case State::Text:
            break;
        }
        switch (c) {
        case 0x0A:
            newLine();
            break;
        case 0x09: {
            if (column_ >= maxLineLength)
                newLine();
            // Moves to the next multiple of 8: column 3 goes to 8, column 8 to 16. The line limit
            // is a multiple of 8, so the spaces never cross it.
            const qsizetype stop = (column_ / 8 + 1) * 8;
            while (column_ < stop)
                put(U' ');
            break;
        }
        case 0x08:
        case 0x7F:
            // Backspace and DEL only move the cursor left; nothing is erased.
            if (column_ > 0)
                --column_;
            break;
        case 0x0D:
            // Returning to column 0 lets following text overwrite the line.
            column_ = 0;
            break;
        case 0x1B:
            state_ = State::Escape;
            break;
        default:
            // Other C0 control characters are dropped.
            if (c >= 0x20)
                put(c);
            break;
        }
    }
}

void TerminalOutputBuffer::addBytes(const QByteArray& bytes)
{
    // Created on first use, and kept so a sequence split across calls can be completed.
    if (!decoder_)
        decoder_ = std::make_unique<Utf8StreamDecoder>();
    const QString text = decoder_->decode(bytes);
    if (!text.isEmpty())
        write(text);
}

void TerminalOutputBuffer::finish()
{
    if (!decoder_)
        decoder_ = std::make_unique<Utf8StreamDecoder>();
    const QString rest = decoder_->flush();
    if (!rest.isEmpty())
        write(rest);
}

void TerminalOutputBuffer::newLine()
{
    lines_.emplace_back();
    column_ = 0;
    // Drops the oldest lines while there are more than maxLines, or while the total is over its
    // bound and more than one line remains, so the new empty line always stays.
    while (int(lines_.size()) > maxLines || (total_ > maxTotalLength && lines_.size() > 1)) {
        total_ -= lines_.front().width;
        lines_.pop_front();
        ++dropped_;
    }
}

void TerminalOutputBuffer::Line::put(qsizetype column, char32_t c)
{
    // width is the furthest column ever written plus one; blanks up to it are implied.
    width = std::max(width, column + 1);
    // Plain text: the cursor stands at the end of the last run.
    if (!runs.empty() && runs.back().end() == column) {
        runs.back().text.push_back(c);
        return;
    }
    // The run that starts at or before the column, if any.
    auto next = std::upper_bound(
        runs.begin(), runs.end(), column, [](qsizetype col, const Run& run) { return col < run.column; });
    // upper_bound finds the first run starting after the column, so the run before it, if any,
    // starts at or before the column.
    if (next != runs.begin()) {
        Run& run = *std::prev(next);
        if (column < run.end()) {
            run.text[std::size_t(column - run.column)] = c;
            return;
        }
        // A gap under 64 is filled with spaces: a run covering 0..9 written at column 20 gets 10
        // spaces and the code point, ending at 21. Runs stay in column order because the gap lies
        // before the next run.
        if (column - run.end() < terminal_output_buffer::storedGap) {
            run.text.append(std::size_t(column - run.end()), U' ');
            run.text.push_back(c);
            return;
        }
    } else if (column < terminal_output_buffer::storedGap) {
        // With no earlier run, a column under 64 starts a run at 0 padded with spaces; the new run
        // ends at or before the first existing run.
        Run run{0, std::u32string(std::size_t(column), U' ')};
        run.text.push_back(c);
        runs.insert(next, std::move(run));
        return;
    }
    runs.insert(next, Run{column, std::u32string(1, c)});
}

void TerminalOutputBuffer::Line::blank(qsizetype end)
{
    for (Run& run : runs) {
        if (run.column >= end)
            break;
        // Overwrites stored code points before `end` with spaces; runs, width and total_ stay the
        // same.
        const qsizetype stop = std::min(end, run.end()) - run.column;
        std::fill(run.text.begin(), run.text.begin() + stop, U' ');
    }
}

void TerminalOutputBuffer::Line::truncate(qsizetype column)
{
    // Runs starting at or after the column are removed, and a run crossing the column is cut back
    // to it.
    while (!runs.empty() && runs.back().column >= column)
        runs.pop_back();
    if (!runs.empty() && runs.back().end() > column)
        runs.back().text.resize(std::size_t(column - runs.back().column));
    width = std::min(width, column);
}

void TerminalOutputBuffer::put(char32_t c)
{
    if (column_ >= maxLineLength)
        newLine();
    Line& line = current();
    // total_ grows only by the width gained: width 5 and a write at column 9 add 5 (cells 5 to 9);
    // an overwrite inside the width adds 0.
    total_ += std::max<qsizetype>(column_ + 1 - line.width, 0);
    line.put(column_, c);
    ++column_;
}

void TerminalOutputBuffer::control(char32_t final)
{
    const qint64 n = terminal_output_buffer::firstParameter(params_);
    // A missing or zero parameter counts as 1, and the count never exceeds maxColumn; `n` keeps
    // the raw value for K.
    const qsizetype count = qsizetype(std::clamp<qint64>(n, 1, terminal_output_buffer::maxColumn));
    Line& line = current();
    switch (final) {
    case U'C':
        column_ = std::min(column_ + count, terminal_output_buffer::maxColumn);
        break;
    case U'D':
        column_ = std::max<qsizetype>(column_ - count, 0);
        break;
    case U'G':
        // The parameter of G is 1-based, so "G" alone or "1G" moves to column 0.
        column_ = count - 1;
        break;
    case U'K':
        // K with 2 clears the whole line, K with 1 blanks from the start through the cursor, and K
        // with 0 or no parameter removes everything from the cursor on; the cursor does not move.
        if (n == 2) {
            total_ -= line.width;
            line = Line();
        } else if (n == 1) {
            line.blank(column_ + 1);
        } else if (column_ < line.width) {
            total_ -= line.width - column_;
            line.truncate(column_);
        }
        break;
    default:
        break;
    }
}

QString TerminalOutputBuffer::lineText(int index) const
{
    const Line& line = lines_[std::size_t(index)];
    // The shown end: after the last code point that is not white space.
    qsizetype end = 0;
    // Scans runs from the last one backwards until one holds a code point that is not white space;
    // the trailing white space after it is not shown.
    for (auto run = line.runs.rbegin(); run != line.runs.rend() && end == 0; ++run) {
        for (qsizetype i = qsizetype(run->text.size()); i > 0; --i) {
            if (!terminal_output_buffer::isWhiteSpace(run->text[std::size_t(i - 1)])) {
                end = run->column + i;
                break;
            }
        }
    }
    QString out;
    out.reserve(end);
    qsizetype column = 0;
    for (const Line::Run& run : line.runs) {
        if (run.column >= end)
            break;
        // Gaps between runs are emitted as spaces, so each code point keeps its column.
        out.append(QString(run.column - column, QLatin1Char(' ')));
        const qsizetype stop = std::min(end, run.end()) - run.column;
        for (qsizetype i = 0; i < stop; ++i)
            terminal_output_buffer::appendCodePoint(out, run.text[std::size_t(i)]);
        column = run.column + stop;
    }
    return out;
}

QString TerminalOutputBuffer::toString() const
{
    QString out;
    for (int i = 0; i < lineCount(); ++i) {
        // Lines are joined with LF and no LF follows the last one.
        if (i > 0)
            out.append(QLatin1Char('\n'));
        out.append(lineText(i));
    }
    return out;
}
