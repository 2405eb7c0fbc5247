#pragma once
#include <QByteArray>
#include <QString>

// How a volume file can be shown: binary (not UTF-8, or holding NUL), text that may be edited because
// writing it back unchanged gives exactly its bytes, or text shown read-only because editing would
// change bytes the user did not touch (a lone CR, mixed line ends, separators the editor rewrites).
struct VolumeFileText {
    enum Kind { Binary, Editable, ReadOnly };

    Kind kind = Binary;
    // The text as the editor shows it: without a leading byte-order mark, line ends as "\n".
    QString text;
    // Why an otherwise editable file is read-only.
    QString readOnlyReason;
    bool bom = false;
    bool crlf = false;

    // The bytes of `text` written back with the file's own byte-order mark and line ends.
    QByteArray encode(const QString& edited) const;
};

VolumeFileText classifyVolumeFile(const QByteArray& bytes);
