/*
 * Runs coroutine tasks nobody awaits and catches any exception they raise. The exception's text is
 * logged with session tokens masked, and it is also shown if a context object still exists.
 */
#include "api/run_detached.h"

#include "api/api_exception.h"

#include <QRegularExpression>
#include <QtDebug>

QString detachedFailureText(std::exception_ptr failure)
{
    QString text = errorText(failure);
    // Masks a token query value up to the next &, #, white space or quote and keeps "?token="
    // itself: "/stream?token=abc&x=1" reads "/stream?token=…&x=1".
    static const QRegularExpression tokenQuery(QStringLiteral(R"(([?&;]token=)[^&#\s"']*)"));
    static const QRegularExpression bearer(
        QStringLiteral(R"((Bearer\s+)\S+)"), QRegularExpression::CaseInsensitiveOption);
    text.replace(tokenQuery, QStringLiteral("\\1…"));
    text.replace(bearer, QStringLiteral("\\1…"));
    return text;
}

namespace run_detached {

QCoro::Task<void> run(
    QCoro::Task<void> task, QPointer<QObject> context, std::function<void(const QString&)> showFailure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        const QString text = detachedFailureText(std::current_exception());
        qWarning("A background task failed: %s", qUtf8Printable(text));
        // context is a QPointer, so a page deleted while the task ran reads null here and
        // showFailure is skipped; the warning is still logged.
        if (context && showFailure)
            showFailure(text);
    }
}

} // namespace run_detached

void runDetached(QCoro::Task<void> task)
{
    run_detached::run(std::move(task), nullptr, {});
}

void runDetached(QCoro::Task<void> task, QObject* context, std::function<void(const QString& text)> showFailure)
{
    run_detached::run(std::move(task), context, std::move(showFailure));
}
