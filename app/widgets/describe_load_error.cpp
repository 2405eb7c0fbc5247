/*
 * Turns a load failure into a sentence for the user: API errors are judged by status code and then
 * their own text, network errors get a connection hint, and anything else falls back to its
 * generic text.
 */
#include "widgets/describe_load_error.h"

#include "api/api_exception.h"

QString describeLoadError(const std::exception& error)
{
    if (auto* api = dynamic_cast<const ApiException*>(&error)) {
        if (api->statusCode == 401 || api->statusCode == 403)
            return QStringLiteral("You don't have access to this. Try signing in again.");
        if (!api->error.isEmpty())
            return api->error;
        return QStringLiteral("The server returned an error (%1).").arg(api->statusCode);
    }
    if (dynamic_cast<const NetworkException*>(&error))
        return QStringLiteral("Couldn't reach the control plane. Check your connection and try again.");
    return errorText(error);
}

QString describeLoadError(std::exception_ptr error)
{
    // The exception_ptr form hands the stored exception to describeFailure along with the
    // reference overload above.
    return describeFailure(error, describeLoadError);
}
