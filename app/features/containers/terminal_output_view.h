#pragma once
#include <QPlainTextEdit>

class TerminalOutputBuffer;

// The output area of a terminal: white selectable text on black in the terminal font. It follows
// a TerminalOutputBuffer incrementally: earlier lines never change, so a sync drops the lines the
// buffer dropped, replaces the last line shown and appends the new ones.
class TerminalOutputView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TerminalOutputView(QWidget* parent = nullptr);

    // Menlo at 12 pixels, then Consolas, DejaVu Sans Mono and the platform's monospace font.
    static QFont terminalFont();
    // The padding around the text on each side.
    static constexpr int padding = 8;

    // Brings the text up to date with `buffer`. A buffer other than the one of the last sync
    // replaces the text.
    void sync(const TerminalOutputBuffer& buffer);
    // Starts over with no text.
    void clearOutput();

private:
    const TerminalOutputBuffer* buffer_ = nullptr;
    qint64 shownFirst_ = 0; // buffer line number of the first block
    int shownCount_ = 1;    // blocks in the document
};
