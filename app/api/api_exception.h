#pragma once
#include "models/instant.h"

#include <QString>
#include <exception>
#include <optional>
#include <string>

// A reply that an operation does not accept.
class ApiException : public std::exception {
public:
    ApiException(int statusCode, QString error);
    ~ApiException() override;

    int statusCode = 0;
    QString error;

    // "ApiException(404): not found"
    virtual QString toString() const;
    const char* what() const noexcept override;

private:
    std::string what_;
};

// A gated change refused outside the maintenance window.
class MaintenanceWindowException : public ApiException {
public:
    MaintenanceWindowException(int statusCode, QString error, std::optional<Instant> nextWindow, bool canOverride);

    std::optional<Instant> nextWindow;
    bool canOverride = false;
};

// A rotated database password that the control plane could not store. The
// password is carried for the user to copy; it never enters the text form.
class UnsavedCredentialException : public ApiException {
public:
    UnsavedCredentialException(int statusCode, QString error, QString newPassword);

    QString newPassword;
};

// A request that got no HTTP reply at all (refused connection, reset, lookup failure).
class NetworkException : public std::exception {
public:
    explicit NetworkException(QString message);

    QString message;
    QString toString() const { return message; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

// The texts of a failure, each written once: every page and dialog shows one of these (or
// describeLoadError, widgets/describe_load_error.h, which builds on them).
// The text form of any failure: "ApiException(404): not found", a network failure's own text, else
// what() ("Unknown error" for a failure that is no std::exception).
QString errorText(const std::exception& e);
QString errorText(std::exception_ptr e);
// A failure as an action's message after a fixed prefix: a refusal's own error text, any other
// failure in its text form.
QString errorMessage(const std::exception& e);
QString errorMessage(std::exception_ptr e);
// `describe` applied to the failure `e` holds; one that is no std::exception reads "Unknown error".
QString describeFailure(std::exception_ptr e, QString (*describe)(const std::exception&));
