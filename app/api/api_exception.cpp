/*
 * ApiException carries a status and an error text. It builds its what() string once, and
 * subclasses add their own fields. errorText and errorMessage choose a text by the failure's type,
 * and their exception_ptr forms rethrow through describeFailure to recover that type.
 */
#include "api/api_exception.h"

// `what_` is built once because what() returns a pointer into it, and that pointer must stay valid
// for as long as the exception lives.
ApiException::ApiException(int statusCode_, QString error_)
    : statusCode(statusCode_)
    , error(std::move(error_))
    , what_(QStringLiteral("ApiException(%1): %2").arg(statusCode).arg(error).toStdString())
{
}

ApiException::~ApiException() = default;

QString ApiException::toString() const
{
    // Built afresh on each call, with the same text as `what_`; it is virtual, so subclasses can
    // give their own form.
    return QStringLiteral("ApiException(%1): %2").arg(statusCode).arg(error);
}

const char* ApiException::what() const noexcept
{
    return what_.c_str();
}

MaintenanceWindowException::MaintenanceWindowException(
    int statusCode, QString error, std::optional<Instant> nextWindow_, bool canOverride_)
    : ApiException(statusCode, std::move(error))
    , nextWindow(std::move(nextWindow_))
    , canOverride(canOverride_)
{
}

UnsavedCredentialException::UnsavedCredentialException(int statusCode, QString error, QString newPassword_)
    : ApiException(statusCode, std::move(error))
    , newPassword(std::move(newPassword_))
{
}

NetworkException::NetworkException(QString message_)
    : message(std::move(message_))
    , what_(message.toStdString())
{
}

QString errorText(const std::exception& e)
{
    // MaintenanceWindowException and UnsavedCredentialException also match here, through their
    // ApiException base.
    if (auto api = dynamic_cast<const ApiException*>(&e))
        return api->toString();
    if (auto net = dynamic_cast<const NetworkException*>(&e))
        return net->toString();
    return QString::fromUtf8(e.what());
}

QString errorMessage(const std::exception& e)
{
    // A refusal yields only its error, for example "not found", where errorText would give
    // "ApiException(404): not found".
    if (auto api = dynamic_cast<const ApiException*>(&e))
        return api->error;
    return errorText(e);
}

QString errorMessage(std::exception_ptr e)
{
    return describeFailure(e, errorMessage);
}

QString errorText(std::exception_ptr e)
{
    return describeFailure(e, errorText);
}

QString describeFailure(std::exception_ptr e, QString (*describe)(const std::exception&))
{
    try {
        // Rethrowing is the only way to reach the typed exception inside an exception_ptr.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return describe(ex);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
