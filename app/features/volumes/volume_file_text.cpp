/*
 * Decides whether a volume file's bytes can be shown as text, and whether they can be edited so
 * that saving the text unchanged writes back exactly the same bytes. classifyVolumeFile rejects
 * NUL bytes, takes off a leading byte-order mark, decodes strictly as UTF-8, counts the line-end
 * styles and turns CRLF into "\n" for the editor. encode undoes those steps using the bom and crlf
 * flags that classification recorded.
 */
#include "features/volumes/volume_file_text.h"

#include <QStringDecoder>

namespace volume_file_text {
namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Characters a plain-text editor turns into something else when it reads its text back: paragraph and
// line separators and the frame marks become "\n", a no-break space becomes a blank.
bool editorRewrites(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x2028 || u == 0x2029 || u == 0x00A0 || u == 0xFDD0 || u == 0xFDD1;
}

} // namespace
} // namespace volume_file_text

// Turning each "\n" into CRLF undoes the normalisation in classifyVolumeFile. It is exact because
// a file is only Editable when it has no lone CR and does not mix CRLF with LF.
QByteArray VolumeFileText::encode(const QString& edited) const
{
    QString body = edited;
    if (crlf)
        body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray out = bom ? volume_file_text::utf8Bom : QByteArray();
    out += body.toUtf8();
    return out;
}

VolumeFileText classifyVolumeFile(const QByteArray& bytes)
{
    VolumeFileText result;
    // A NUL byte makes the file binary at once: the default result already has kind Binary.
    if (bytes.contains('\0'))
        return result;
    QByteArrayView body(bytes);
    if (bytes.startsWith(volume_file_text::utf8Bom)) {
        result.bom = true;
        // Only the body is decoded and shown; result.bom lets encode put the mark back.
        body = body.sliced(3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    // Strict: any malformed sequence (and anything that does not encode back to the same bytes) is binary.
    if (decoder.hasError() || text.toUtf8() != body)
        return result;

    qsizetype crlf = 0, lf = 0, cr = 0;
    bool rewritten = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR followed by LF counts once as CRLF and skips the LF, so that LF is not counted
        // again. Example: "a\r\nb\nc" gives crlf=1, lf=1, cr=0.
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (c == QLatin1Char('\n')) {
            ++lf;
        } else if (volume_file_text::editorRewrites(c)) {
            rewritten = true;
        }
    }
    // crlf is set only when every line end is CRLF. A file with no line ends gets false and saves
    // new lines as "\n".
    result.crlf = crlf > 0 && lf == 0 && cr == 0;
    if (crlf > 0)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.text = text;
    result.kind = VolumeFileText::Editable;
    // Only one reason is kept: a lone CR wins over mixed line ends, and both win over rewritten
    // characters.
    if (cr > 0) {
        result.kind = VolumeFileText::ReadOnly;
        result.readOnlyReason = QStringLiteral("Read-only: this file has carriage returns without line feeds, "
                                               "which saving here would change.");
    } else if (crlf > 0 && lf > 0) {
        result.kind = VolumeFileText::ReadOnly;
        result.readOnlyReason
            = QStringLiteral("Read-only: this file mixes CRLF and LF line ends, which saving here would change.");
    } else if (rewritten) {
        result.kind = VolumeFileText::ReadOnly;
        result.readOnlyReason = QStringLiteral("Read-only: this file holds line or paragraph separators or no-break "
                                               "spaces, which saving here would change.");
    }
    return result;
}
