/*
 * Mirrors a TerminalOutputBuffer in a read-only plain-text widget. The constructor fixes the look.
 * `sync` compares the buffer's identity and its current first line number and line count with the
 * range already shown (`shownFirst_`, `shownCount_`). It then either replaces the whole text or
 * patches the document: it removes leading blocks the buffer dropped, rewrites the last block and
 * appends new lines. `clearOutput` resets that state, so the next `sync` always takes the
 * full-text path.
 */
#include "features/containers/terminal_output_view.h"

#include "features/containers/terminal_output_buffer.h"

#include "theme/app_theme.h"

#include <QTextBlock>
#include <QTextCursor>

TerminalOutputView::TerminalOutputView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setFrameShape(QFrame::NoFrame);
    setFont(terminalFont());
    // The header's padding becomes the document margin, and the stylesheet sets the widget's own
    // padding to 0, so the gap around the text comes only from the margin.
    document()->setDocumentMargin(padding);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    setPalette(p);
    // The focus border takes the theme's primary colour.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; border: none; border-radius: 0px; "
                                 "padding: 0px; }\n"
                                 "QPlainTextEdit:focus { border: 1px solid %1; }")
                      .arg(AppTheme::current().colors.primary.name()));
}

QFont TerminalOutputView::terminalFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Menlo"), QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"),
        QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(12);
    return f;
}

void TerminalOutputView::clearOutput()
{
    buffer_ = nullptr;
    shownFirst_ = 0;
    // The count is 1, not 0, because an empty document still holds one block. With `buffer_` null,
    // the next sync always rebuilds the text.
    shownCount_ = 1;
    clear();
}

void TerminalOutputView::sync(const TerminalOutputBuffer& buffer)
{
    const qint64 first = buffer.firstLineNumber();
    const int count = buffer.lineCount();
    // Example: `shownFirst_` 100 and `shownCount_` 5 give `lastShown` 104. If the buffer now
    // starts at 105, no shown line survives and the text is replaced.
    const qint64 lastShown = shownFirst_ + shownCount_ - 1;
    if (buffer_ != &buffer || lastShown < first) {
        // A new session, or every line shown is gone: the whole text once.
        buffer_ = &buffer;
        shownFirst_ = first;
        shownCount_ = count;
        setPlainText(buffer.toString());
        return;
    }
    // Positions are set, never moved to: moving a cursor lays out the block it leaves, which for
    // long lines costs more than the edit. Inside the edit block nothing is laid out.
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // If the buffer now starts at 102 and `shownFirst_` was 100, `drop` is 2. Blocks 0 and 1 are
    // selected from position 0 to the start of block 2, so their line breaks go with them.
    if (const qint64 drop = first - shownFirst_; drop > 0) {
        cursor.setPosition(0);
        cursor.setPosition(document()->findBlockByNumber(int(drop)).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        shownFirst_ = first;
        shownCount_ -= int(drop);
    }
    // The last line shown may have changed since; every line before it is final.
    const QString last = buffer.lineText(int(lastShown - first));
    const QTextBlock block = document()->lastBlock();
    if (block.text() != last) {
        cursor.setPosition(block.position());
        // A block's length counts its separator, so the -1 selects only the text and the block
        // itself stays.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(last);
    }
    // `shownEnd` is the number of buffer lines the document already covers. Each newer line is
    // prefixed with a newline so that it opens its own block.
    const int shownEnd = int(lastShown - first) + 1;
    if (shownEnd < count) {
        QString added;
        for (int i = shownEnd; i < count; ++i) {
            added.append(QLatin1Char('\n'));
            added.append(buffer.lineText(i));
        }
        // `characterCount` includes the document's final paragraph separator, so minus 1 is the
        // end of the last block's text.
        cursor.setPosition(document()->characterCount() - 1);
        cursor.insertText(added);
        shownCount_ += count - shownEnd;
    }
    cursor.endEditBlock();
}
