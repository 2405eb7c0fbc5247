/*
 * Reads YAML text into a DJson tree and reports each problem as a DemoYamlError carrying a 1-based
 * line number. The Reader constructor splits the text into lines, strips carriage returns, blanks
 * an opening "---" and cuts the document at the next marker. document() then descends through
 * block, mapping, sequence and value, which all advance the shared line cursor at_ as they consume
 * lines. Flow collections and quoted text are first gathered over as many lines as they need, then
 * parsed by character offset through flowNode, flowScalarOrNode and quoted. Every scalar stays a
 * string or null, so "8080" and "true" come back as text.
 */
#include "demo_yaml.h"

#include <QHash>
#include <QStringList>

namespace demo_yaml {
namespace {

// Counts leading spaces only, so a tab ends the count: "  \tx" gives 2. skipBlank is what rejects
// tabs in indentation.
int indentOf(const QString& line)
{
    int n = 0;
    while (n < line.size() && line[n] == QLatin1Char(' '))
        ++n;
    return n;
}

// Only space and tab count here, not newline. This decides whether a "#" or a quote stands after
// white space.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text before a comment: a "#" at the start or after white space, outside quotes.
QString withoutComment(const QString& text)
{
    // A null quote means the scan is outside any quoted text.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            // Inside double quotes, a backslash skips the next character, so \" does not close the
            // quote.
            if (quote == QLatin1Char('"') && c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && (i == 0 || isSpace(text[i - 1]))) {
            // A quote opens only at the start or after white space, so the apostrophe in a word
            // like don't stays literal and cannot hide a later comment.
            quote = c;
        } else if (c == QLatin1Char('#') && (i == 0 || isSpace(text[i - 1]))) {
            return text.left(i);
        }
    }
    return text;
}

// A "-" counts as an entry only when it stands alone or is followed by a space or tab, so "-1" and
// "--flag" stay plain values.
bool isSequenceEntry(const QString& text)
{
    return text == QLatin1String("-") || text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("-\t"));
}

// Where the ":" of a "key: value" line is (followed by a space or the line's end), outside quotes and before a
// comment; -1 when the text is not a mapping entry.
qsizetype mappingColon(const QString& text)
{
    // Flow openers and list entries are never mapping entries, even if a ": " appears later on the
    // line.
    if (text.isEmpty() || text[0] == QLatin1Char('[') || text[0] == QLatin1Char('{') || isSequenceEntry(text))
        return -1;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('"') || text[0] == QLatin1Char('\'')) {
        // A quoted key: the ":" comes after its closing quote.
        const QChar quote = text[0];
        for (i = 1; i < text.size(); ++i) {
            // A backslash in a double-quoted key skips the escaped character, so \" does not end
            // the key.
            if (quote == QLatin1Char('"') && text[i] == QLatin1Char('\\')) {
                ++i;
            } else if (text[i] == quote) {
                // Inside single quotes, a doubled '' is an escaped quote and not the end of the
                // key.
                if (quote == QLatin1Char('\'') && i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
                else
                    break;
            }
        }
        // Steps past the closing quote. If the quote never closes, i ends beyond the text, the
        // search below does not run, and the result is -1.
        ++i;
    }
    for (; i < text.size(); ++i) {
        // A comment ends the search, so "a #b: c" is not a mapping entry.
        if (text[i] == QLatin1Char('#') && i > 0 && isSpace(text[i - 1]))
            return -1;
        if (text[i] == QLatin1Char(':') && (i + 1 == text.size() || isSpace(text[i + 1])))
            return i;
    }
    return -1;
}

// Empty text, "~" and "null" in any letter case become null. Every other text, numbers and
// booleans included, stays a string.
DJson plainScalar(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("~") || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return nullptr;
    return text.toStdString();
}

// A recursive-descent reader over the document's lines. Each parsing method starts at line at_,
// leaves at_ on the first line it did not consume, and throws DemoYamlError on the first problem
// it meets.
class Reader {
public:
    explicit Reader(const std::string& text)
        : lines_(QString::fromStdString(text).split(QLatin1Char('\n')))
    {
        // Drops the "\r" of CRLF line endings so that indentation and content checks see only the
        // text.
        for (QString& line : lines_)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        // Without a closing marker, the document runs to the last line.
        end_ = int(lines_.size());
        bool content = false;
        for (int i = 0; i < lines_.size(); ++i) {
            // A marker is "---" or "..." followed by nothing but white space, so "--- x" is
            // ordinary text. Comment-only lines do not count as content.
            const bool marker
                = lines_[i].startsWith(QLatin1String("---")) || lines_[i].startsWith(QLatin1String("..."));
            if (marker && lines_[i].mid(3).trimmed().isEmpty()) {
                if (content) {
                    // A marker after content ends the document at that line. document() checks the
                    // lines after it.
                    end_ = i;
                    break;
                }
                // A marker before any content is cleared, so the rest of the reader treats that
                // line as blank.
                lines_[i].clear(); // the document's opening marker
            } else if (!blank(i)) {
                content = true;
            }
        }
    }

    // Parses the whole document. Empty input, or input with only comments, gives null.
    DJson document()
    {
        skipBlank();
        if (atEnd())
            return nullptr;
        // The first content line's indentation becomes the indentation of the top-level block.
        const DJson value = block(indentOf(lines_[at_]));
        skipBlank();
        // Any line the top block did not consume must be less indented than its first line, since
        // deeper and equal lines would have been read into it.
        if (!atEnd())
            throw DemoYamlError(at_ + 1, "bad indentation: this line is indented less than the document's first");
        // After a closing marker, only blank lines, comments and further markers may follow.
        for (int i = end_ + 1; i < lines_.size(); ++i)
            if (!blank(i) && !lines_[i].startsWith(QLatin1String("---")) && !lines_[i].startsWith(QLatin1String("...")))
                throw DemoYamlError(i + 1, "a second YAML document is not allowed in a Compose file");
        return value;
    }

private:
    // Split lines of the text. sequence rewrites some of them in place, so they do not always
    // match the input.
    QStringList lines_;
    // Index of the next unread line. It is shared by every parsing method.
    int at_ = 0;
    // One past the document's last line, set by the constructor.
    int end_ = 0;
    // Anchor name to the value it was given. A later anchor with the same name replaces the
    // earlier one, and an alias can only refer to an anchor read before it.
    QHash<QString, DJson> anchors_;

    bool atEnd() const { return at_ >= end_; }

    // A line is blank when it is empty or when its first non-space character is "#".
    bool blank(int i) const
    {
        const QString bare = lines_[i].trimmed();
        return bare.isEmpty() || bare.startsWith(QLatin1Char('#'));
    }

    // Steps over blank and comment lines to the next line with content, whose indentation it checks.
    void skipBlank()
    {
        // Tabs are checked only on the leading white space of the content line reached. Blank and
        // comment lines are skipped without the check.
        while (!atEnd() && blank(at_))
            ++at_;
        if (atEnd())
            return;
        const QString& line = lines_[at_];
        for (qsizetype i = 0; i < line.size() && isSpace(line[i]); ++i)
            if (line[i] == QLatin1Char('\t'))
                throw DemoYamlError(at_ + 1, "tab characters must not be used in indentation");
    }

    // The line with its leading spaces removed.
    QString content(int i) const { return lines_[i].mid(indentOf(lines_[i])); }

    // A block (mapping, sequence or a lone value) whose first line is the current one, at `indent`.
    DJson block(int indent)
    {
        // The first line alone decides the kind of block: a "-" entry, a "key:" entry or a plain
        // value.
        const QString text = content(at_);
        if (isSequenceEntry(text))
            return sequence(indent);
        if (mappingColon(text) >= 0)
            return mapping(indent);
        // A lone value gets indent - 1 as its parent indentation, so continuation lines at the
        // block's own indentation or deeper fold into it.
        const int line = at_++;
        return value(text, line, indent - 1, false);
    }

    // Reads "key: value" entries at exactly `indent` until a line is less indented or the document
    // ends.
    DJson mapping(int indent)
    {
        DJson map = DJson::object();
        // Records the line of each key, so a duplicate key is reported together with the line of
        // its first definition.
        QHash<QString, int> keyLines;
        // Merge values are held back until all of the mapping's own keys have been read.
        QList<DJson> merges;
        for (;;) {
            skipBlank();
            // A less indented line belongs to an enclosing block, so the mapping ends there.
            if (atEnd() || indentOf(lines_[at_]) < indent)
                break;
            // Deeper lines are consumed by the values they belong to. One that is left over at
            // this point is misplaced.
            if (indentOf(lines_[at_]) > indent)
                throw DemoYamlError(at_ + 1, "bad indentation of a mapping entry");
            const QString text = content(at_);
            if (isSequenceEntry(text))
                throw DemoYamlError(at_ + 1, "a list entry \"-\" where a key was expected");
            const qsizetype colon = mappingColon(text);
            if (colon < 0)
                throw DemoYamlError(at_ + 1, "could not find the expected \":\" after a key");
            // The key's line is consumed before its value is read, so a nested value starts on the
            // next line.
            const int line = at_++;
            const QString key = keyOf(text.left(colon).trimmed(), line);
            // With nestedBelow set, "key:" followed by "- a" at the key's own indentation reads
            // that list as the key's value.
            const DJson v = value(text.mid(colon + 1), line, indent, true);
            // Any number of "<<" entries may appear. They are never treated as duplicates and
            // never become keys themselves.
            if (key == QLatin1String("<<")) {
                if (!v.is_object() && !v.is_array())
                    throw DemoYamlError(line + 1, "a merge key \"<<\" takes a mapping or a list of mappings");
                merges.append(v);
                continue;
            }
            if (keyLines.contains(key))
                throw DemoYamlError(line + 1,
                    "the key \"" + key.toStdString() + "\" is already defined on line "
                        + std::to_string(keyLines.value(key) + 1));
            keyLines.insert(key, line);
            // The remaining keys are inserted under their text, as they stand.
            map[key.toStdString()] = v;
        }
        // Merged keys fill in what the mapping does not say itself.
        for (const DJson& merge : merges)
            for (const DJson& source : merge.is_array() ? merge : DJson::array({merge}))
                if (source.is_object())
                    for (const auto& [k, v] : source.items())
                        if (!map.contains(k))
                            map[k] = v;
        return map;
    }

    // Reads "-" entries at exactly `indent` until a line is less indented or is not an entry.
    DJson sequence(int indent)
    {
        DJson list = DJson::array();
        for (;;) {
            skipBlank();
            if (atEnd() || indentOf(lines_[at_]) < indent)
                break;
            if (indentOf(lines_[at_]) > indent)
                throw DemoYamlError(at_ + 1, "bad indentation of a list entry");
            const QString text = content(at_);
            // A non-entry at the same indentation ends the list. For example, the next key of a
            // mapping that holds the list at its own indentation.
            if (!isSequenceEntry(text))
                break;
            // The text after the dash, keeping its leading spaces so that the position of a nested
            // block can be computed.
            const QString after = text.mid(1);
            const QString item = after.trimmed();
            if (isSequenceEntry(item) || mappingColon(item) >= 0) {
                // "- key: value" or "- - item": a block that starts on the entry's own line.
                const int itemIndent = indent + 1 + indentOf(after);
                // The line is rewritten so that the nested block starts at itemIndent, as if the
                // dash were a space.
                lines_[at_] = QString(itemIndent, QLatin1Char(' ')) + item;
                list.push_back(block(itemIndent));
                continue;
            }
            // A scalar entry, or an empty "-" whose value sits below it. Lines deeper than the
            // dash fold into it. A "-" at the same indentation is the next entry, not a nested
            // list.
            const int line = at_++;
            list.push_back(value(after, line, indent, false));
        }
        return list;
    }

    // A quoted key is unquoted and must fill the whole key text. A plain key is kept verbatim.
    QString keyOf(const QString& text, int line)
    {
        if (text.startsWith(QLatin1Char('"')) || text.startsWith(QLatin1Char('\''))) {
            qsizetype at = 0;
            const QString key = quoted(text, at, line);
            if (at != text.size())
                throw DemoYamlError(line + 1, "unexpected text after a quoted key");
            return key;
        }
        if (text.isEmpty())
            throw DemoYamlError(line + 1, "a mapping entry without a key");
        return text;
    }

    // The value that `text` starts on line `line`, the entry of a block at `parentIndent`. A value on lines of
    // its own below its key (`nestedBelow`: also a list at the key's own indentation) is read from there.
    DJson value(const QString& raw, int line, int parentIndent, bool nestedBelow)
    {
        // Reads the value that follows a key or a dash. `raw` may still contain a comment,
        // properties and leading spaces.
        QString text = raw.trimmed();
        QString anchor;
        // Leading anchors "&name" and tags "!tag" are stripped one by one. Tags are discarded, and
        // if several anchors appear, the last one is kept.
        while (text.startsWith(QLatin1Char('&')) || text.startsWith(QLatin1Char('!'))) {
            const qsizetype space = text.indexOf(QLatin1Char(' '));
            const QString property = space < 0 ? text : text.left(space);
            if (property.startsWith(QLatin1Char('&')))
                anchor = property.mid(1);
            // "key: &base" leaves nothing on the line, so the anchored value is read from the
            // lines below.
            text = space < 0 ? QString() : text.mid(space + 1).trimmed();
        }
        DJson v;
        // The comment is stripped only to decide what kind of value this is. flow still receives
        // the full text and skips comments itself.
        const QString bare = withoutComment(text).trimmed();
        if (bare.isEmpty()) {
            v = nested(parentIndent, nestedBelow);
        } else if (bare.startsWith(QLatin1Char('*'))) {
            const QString name = bare.mid(1);
            if (!anchors_.contains(name))
                throw DemoYamlError(line + 1, "unknown anchor \"" + name.toStdString() + "\"");
            v = anchors_.value(name);
        } else if (bare.startsWith(QLatin1Char('|')) || bare.startsWith(QLatin1Char('>'))) {
            // A "|" or ">" header starts a block scalar whose text lies on the following lines.
            v = blockScalar(bare, line, parentIndent);
        } else if (bare.startsWith(QLatin1Char('[')) || bare.startsWith(QLatin1Char('{'))
            || bare.startsWith(QLatin1Char('"')) || bare.startsWith(QLatin1Char('\''))) {
            v = flow(text, line);
        } else {
            v = plain(bare, line, parentIndent);
        }
        // The anchor is registered only after its value has been read, so an alias inside that
        // value does not yet find it.
        if (!anchor.isEmpty())
            anchors_.insert(anchor, v);
        return v;
    }

    // The value of an entry whose line ends after the key or the dash. Null when the next content
    // line is not deeper, as in "key:" followed by a sibling key.
    DJson nested(int parentIndent, bool listAtSameIndent)
    {
        skipBlank();
        if (atEnd())
            return nullptr;
        const int indent = indentOf(lines_[at_]);
        if (indent > parentIndent)
            return block(indent);
        // A list at the key's own indentation is only allowed when the caller is a mapping, as
        // "key:" followed by "- a" at the same column.
        if (listAtSameIndent && indent == parentIndent && isSequenceEntry(content(at_)))
            return sequence(indent);
        return nullptr;
    }

    // A plain value, together with any more-indented continuation lines. `text` has already been
    // trimmed and stripped of its comment.
    DJson plain(QString text, int line, int parentIndent)
    {
        if (isSequenceEntry(text))
            throw DemoYamlError(line + 1, "a list entry \"-\" is not allowed here");
        // "key: a: b" has a second mapping value on the same line, which is refused.
        if (text.contains(QLatin1String(": ")) || text.endsWith(QLatin1Char(':')))
            throw DemoYamlError(line + 1, "a mapping value is not allowed here");
        if (text.startsWith(QLatin1Char('@')) || text.startsWith(QLatin1Char('`')) || text.startsWith(QLatin1Char(']'))
            || text.startsWith(QLatin1Char('}')))
            throw DemoYamlError(line + 1, "\"" + text.left(1).toStdString() + "\" cannot start a plain value");
        // More-indented lines go on with the same value, folded into it with a space.
        for (;;) {
            skipBlank();
            // Continuation lines must be deeper than the parent: "cmd: echo" followed by "
            // hello" gives "echo hello".
            if (atEnd() || indentOf(lines_[at_]) <= parentIndent)
                break;
            const QString more = withoutComment(content(at_)).trimmed();
            if (mappingColon(more) >= 0 || isSequenceEntry(more))
                throw DemoYamlError(at_ + 1, "bad indentation: a mapping value is not allowed here");
            text += QLatin1Char(' ') + more;
            ++at_;
        }
        return plainScalar(text);
    }

    // The header has already been stripped of comments and trimmed. "|" keeps line breaks, ">"
    // folds lines, "-" strips the final newlines and "+" keeps them.
    DJson blockScalar(const QString& header, int line, int parentIndent)
    {
        const bool literal = header.startsWith(QLatin1Char('|'));
        const bool strip = header.contains(QLatin1Char('-'));
        const bool keep = header.contains(QLatin1Char('+'));
        // -1 means the first non-blank body line sets the indentation of the text.
        int contentIndent = -1;
        for (QChar c : header)
            if (c.isDigit())
                contentIndent = parentIndent + 1 + c.digitValue();
        // The header may be at most three characters, and only digits, "-" and "+" may follow the
        // indicator. So "|2-" is accepted and "|x" is refused.
        for (QChar c : header.mid(1))
            if (header.size() > 3 || !(c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+')))
                throw DemoYamlError(line + 1, "unexpected text after the block scalar indicator");
        QStringList body;
        while (!atEnd()) {
            const QString& raw = lines_[at_];
            // Blank lines are kept as empty body lines, since they may belong to the text.
            if (raw.trimmed().isEmpty()) {
                body.append(QString());
                ++at_;
                continue;
            }
            const int indent = indentOf(raw);
            if (contentIndent < 0)
                contentIndent = indent;
            // The text ends at the first non-blank line that is less indented than the content or
            // not deeper than the parent.
            if (indent < contentIndent || indent <= parentIndent)
                break;
            // Spaces beyond the content indentation stay in the text.
            body.append(raw.mid(contentIndent));
            ++at_;
        }
        // Blank lines after the text belong to the chomping, not to the next block.
        int trailing = 0;
        // Counts the trailing blank lines that were collected, so that "+" can restore them.
        while (!body.isEmpty() && body.last().isEmpty()) {
            body.removeLast();
            ++trailing;
        }
        QString text;
        // Literal text joins lines with "\n". Folded text joins them with a space, except next to
        // an empty line, where it keeps "\n". ["a", "b"] gives "a b" folded and "a\nb" literal.
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (i > 0)
                text += literal || body[i].isEmpty() || body[i - 1].isEmpty() ? QStringLiteral("\n")
                                                                              : QStringLiteral(" ");
            text += body[i];
        }
        // With neither "-" nor "+", a single newline ends the text. With "+", two trailing blank
        // lines give three newlines. An empty body gives "".
        if (!body.isEmpty() && !strip)
            text += keep ? QString(trailing + 1, QLatin1Char('\n')) : QStringLiteral("\n");
        return text.toStdString();
    }

    // A flow collection or a quoted value, which may go on over the following lines until it closes.
    DJson flow(const QString& first, int line)
    {
        // Appends whole following lines, joined with "\n", until every bracket and quote opened in
        // the text is closed.
        QString text = first;
        for (;;) {
            const int depth = openDepth(text, line);
            if (depth == 0)
                break;
            if (atEnd()) {
                // The first non-space character tells whether a list or a mapping was left open.
                const QChar opener = text.trimmed()[0];
                if (depth < 0)
                    throw DemoYamlError(line + 1, "the quoted text that starts here is never closed");
                throw DemoYamlError(line + 1,
                    std::string("the ") + (opener == QLatin1Char('[') ? "list \"[\"" : "mapping \"{\"")
                        + " that starts here is never closed");
            }
            // Raw lines are appended, so the "\n" between them lets the later parsing count lines
            // for its errors.
            text += QLatin1Char('\n') + lines_[at_++];
        }
        qsizetype at = 0;
        // Follows the parse across the joined lines, so that errors name the line where they
        // occur.
        int atLine = line;
        const DJson v = flowNode(text, at, atLine);
        skipFlowSpace(text, at, atLine);
        // Only white space and comments may follow the value: "[a] b" is refused.
        if (at < text.size())
            throw DemoYamlError(atLine + 1, "unexpected text after the value");
        return v;
    }

    // How many brackets are still open at the end of `text` (-1: inside a quoted text). A closing bracket that
    // does not match is an error of its line.
    int openDepth(const QString& text, int line) const
    {
        // Open "[" and "{" in order of opening, so that a closer can be matched against the latest
        // one.
        QString stack;
        QChar quote;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // Newlines are counted before the quote check, so line numbers stay right inside
            // multi-line quotes.
            if (c == QLatin1Char('\n'))
                ++line;
            if (!quote.isNull()) {
                if (quote == QLatin1Char('"') && c == QLatin1Char('\\'))
                    ++i;
                else if (c == quote && quote == QLatin1Char('\'') && i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
                else if (c == quote)
                    quote = QChar();
                continue;
            }
            if ((c == QLatin1Char('"') || c == QLatin1Char('\''))
                && (i == 0 || QStringLiteral(" \t\n[{,:").contains(text[i - 1]))) {
                quote = c;
            } else if (c == QLatin1Char('#') && (i == 0 || text[i - 1].isSpace())) {
                // A comment is skipped to its line's end, so brackets inside it are not counted.
                while (i + 1 < text.size() && text[i + 1] != QLatin1Char('\n'))
                    ++i;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
                stack += c;
            } else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
                const QChar opener = c == QLatin1Char(']') ? QLatin1Char('[') : QLatin1Char('{');
                // "[a}" fails at the "}", because the latest opener is "[".
                if (stack.isEmpty() || stack.back() != opener)
                    throw DemoYamlError(line + 1, "\"" + QString(c).toStdString() + "\" closes nothing that is open");
                stack.chop(1);
            }
        }
        // "[a, {b" gives 2, and text ending inside an open quote gives -1.
        return quote.isNull() ? int(stack.size()) : -1;
    }

    // The character at `at` of a flow value; a value that ends early is an error of its last line.
    static QChar peek(const QString& text, qsizetype at, int line)
    {
        if (at >= text.size())
            throw DemoYamlError(line + 1, "the value ends where more was expected");
        return text[at];
    }

    // Skips white space and comments and counts the newlines it passes in `line`.
    void skipFlowSpace(const QString& text, qsizetype& at, int& line) const
    {
        while (at < text.size()) {
            const QChar c = text[at];
            if (c == QLatin1Char('\n')) {
                ++line;
                ++at;
            } else if (c.isSpace()) {
                ++at;
            } else if (c == QLatin1Char('#') && (at == 0 || text[at - 1].isSpace())) {
                while (at < text.size() && text[at] != QLatin1Char('\n'))
                    ++at;
            } else {
                break;
            }
        }
    }

    // Parses one flow node starting at `at` and leaves `at` just after it.
    DJson flowNode(const QString& text, qsizetype& at, int& line)
    {
        skipFlowSpace(text, at, line);
        if (at >= text.size())
            throw DemoYamlError(line + 1, "a value was expected");
        const QChar c = peek(text, at, line);
        if (c == QLatin1Char('[')) {
            ++at;
            DJson list = DJson::array();
            for (;;) {
                skipFlowSpace(text, at, line);
                if (peek(text, at, line) == QLatin1Char(']')) {
                    ++at;
                    return list;
                }
                DJson item = flowScalarOrNode(text, at, line);
                skipFlowSpace(text, at, line);
                // A "key: value" pair inside a list becomes a one-key mapping: "[a: 1]" gives
                // [{"a": "1"}]. A key that is not text is used as its dumped form.
                if (peek(text, at, line) == QLatin1Char(':')) {
                    // A single "key: value" pair inside a list.
                    ++at;
                    DJson pair = DJson::object();
                    pair[item.is_string() ? item.get<std::string>() : item.dump()] = flowNode(text, at, line);
                    item = pair;
                    skipFlowSpace(text, at, line);
                }
                list.push_back(item);
                // A comma followed by "]" is accepted, because the loop checks for "]" again
                // before the next item.
                if (peek(text, at, line) == QLatin1Char(','))
                    ++at;
                else if (peek(text, at, line) != QLatin1Char(']'))
                    throw DemoYamlError(line + 1, "did not find the expected \",\" or \"]\"");
            }
        }
        if (c == QLatin1Char('{')) {
            ++at;
            DJson map = DJson::object();
            for (;;) {
                skipFlowSpace(text, at, line);
                if (peek(text, at, line) == QLatin1Char('}')) {
                    ++at;
                    return map;
                }
                // "{[a]: b}" is refused, and so is an empty key, which reads as null.
                const DJson key = flowScalarOrNode(text, at, line);
                if (!key.is_string())
                    throw DemoYamlError(line + 1, "a mapping key must be a text");
                skipFlowSpace(text, at, line);
                // A key with no ":" keeps this default-constructed value.
                DJson v;
                if (peek(text, at, line) == QLatin1Char(':')) {
                    ++at;
                    skipFlowSpace(text, at, line);
                    // A ":" followed directly by "," or "}", as in "{a: }", gives null.
                    v = peek(text, at, line) == QLatin1Char(',') || peek(text, at, line) == QLatin1Char('}')
                        ? DJson(nullptr)
                        : flowNode(text, at, line);
                    skipFlowSpace(text, at, line);
                }
                // Duplicate keys are refused, even inside a flow mapping.
                if (map.contains(key.get<std::string>()))
                    throw DemoYamlError(line + 1, "the key \"" + key.get<std::string>() + "\" is already defined");
                map[key.get<std::string>()] = v;
                if (peek(text, at, line) == QLatin1Char(','))
                    ++at;
                else if (peek(text, at, line) != QLatin1Char('}'))
                    throw DemoYamlError(line + 1, "did not find the expected \",\" or \"}\"");
            }
        }
        // A quoted text or a plain scalar standing on its own.
        return flowScalarOrNode(text, at, line);
    }

    // Dispatches on the first character after white space: a collection, a quoted text, an alias
    // or a plain value.
    DJson flowScalarOrNode(const QString& text, qsizetype& at, int& line)
    {
        skipFlowSpace(text, at, line);
        const QChar c = peek(text, at, line);
        if (c == QLatin1Char('[') || c == QLatin1Char('{'))
            return flowNode(text, at, line);
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            return quoted(text, at, line).toStdString();
        if (c == QLatin1Char('*')) {
            // An alias name ends at white space, a comma or a closing bracket, so "[*a, *b]" reads
            // two aliases.
            const qsizetype start = ++at;
            while (at < text.size() && !QStringLiteral(" \t\n,]}").contains(text[at]))
                ++at;
            const QString name = text.mid(start, at - start);
            if (!anchors_.contains(name))
                throw DemoYamlError(line + 1, "unknown anchor \"" + name.toStdString() + "\"");
            return anchors_.value(name);
        }
        // A plain value ends at a flow indicator, a ": " or a comment; its lines fold into one.
        QString value;
        while (at < text.size()) {
            const QChar d = text[at];
            if (d == QLatin1Char(',') || d == QLatin1Char(']') || d == QLatin1Char('}') || d == QLatin1Char('[')
                || d == QLatin1Char('{'))
                break;
            // A colon splits only when followed by white space, an indicator or the end: "a:b"
            // stays one value, while "a: b" splits.
            if (d == QLatin1Char(':') && (at + 1 == text.size() || QStringLiteral(" \t\n,]}").contains(text[at + 1])))
                break;
            // The "#" must follow white space, so "a#b" stays one value.
            if (d == QLatin1Char('#') && at > 0 && text[at - 1].isSpace())
                break;
            if (d == QLatin1Char('\n')) {
                ++line;
                value += QLatin1Char(' ');
            } else {
                value += d;
            }
            ++at;
        }
        // simplified() trims the value and collapses inner runs of white space: "a \n   b" gives
        // "a b".
        return plainScalar(value.simplified());
    }

    // The quoted text starting at `at` (a double-quoted one with its escapes), folded over its lines.
    QString quoted(const QString& text, qsizetype& at, int& line) const
    {
        // `at` points at the opening quote and is left just after the closing one. Line breaks
        // advance `line`.
        const QChar quote = text[at++];
        QString out;
        for (; at < text.size(); ++at) {
            QChar c = text[at];
            if (c == QLatin1Char('\n')) {
                ++line;
                // A line break inside quotes folds to a single space: spaces before the break are
                // trimmed and the next line's indentation is skipped.
                while (out.endsWith(QLatin1Char(' ')))
                    out.chop(1);
                out += QLatin1Char(' ');
                while (at + 1 < text.size() && isSpace(text[at + 1]))
                    ++at;
                continue;
            }
            if (quote == QLatin1Char('\'') && c == quote) {
                // Inside single quotes, '' stands for one quote and does not close the text.
                if (at + 1 < text.size() && text[at + 1] == quote) {
                    out += quote;
                    ++at;
                    continue;
                }
                ++at;
                return out;
            }
            if (quote == QLatin1Char('"') && c == quote) {
                ++at;
                return out;
            }
            if (quote == QLatin1Char('"') && c == QLatin1Char('\\') && at + 1 < text.size()) {
                c = text[++at];
                // The single-character escapes understood in double-quoted text. Any other letter
                // after a backslash is an error.
                static const QHash<QChar, QChar> escapes{{QLatin1Char('n'), QLatin1Char('\n')},
                    {QLatin1Char('t'), QLatin1Char('\t')}, {QLatin1Char('r'), QLatin1Char('\r')},
                    {QLatin1Char('0'), QChar(0)}, {QLatin1Char('"'), QLatin1Char('"')},
                    {QLatin1Char('\\'), QLatin1Char('\\')}, {QLatin1Char('/'), QLatin1Char('/')},
                    {QLatin1Char(' '), QLatin1Char(' ')}};
                if (escapes.contains(c)) {
                    out += escapes.value(c);
                } else if (c == QLatin1Char('x') || c == QLatin1Char('u')) {
                    const int digits = c == QLatin1Char('x') ? 2 : 4;
                    bool ok = false;
                    const uint code = text.mid(at + 1, digits).toUInt(&ok, 16);
                    if (!ok)
                        throw DemoYamlError(line + 1, "a bad escape in a quoted text");
                    out += QChar(char16_t(code));
                    at += digits;
                } else {
                    throw DemoYamlError(
                        line + 1, "a bad escape \"\\" + QString(c).toStdString() + "\" in a quoted text");
                }
                continue;
            }
            out += c;
        }
        // The text ended before the closing quote.
        throw DemoYamlError(line + 1, "the quoted text is never closed");
    }
};

} // namespace
} // namespace demo_yaml

// Each call uses a fresh Reader, so anchors never carry over from one text to the next.
DJson demoReadYaml(const std::string& text)
{
    return demo_yaml::Reader(text).document();
}
