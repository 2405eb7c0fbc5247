#pragma once
#include <QString>
#include <exception>

// A failed load in words: access for 401/403, the control plane's text (or "The server returned an
// error (N)."), the connection sentence for network failures, else the failure's text form.
QString describeLoadError(const std::exception& error);
QString describeLoadError(std::exception_ptr error);
