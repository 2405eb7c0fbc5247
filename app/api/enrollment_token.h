#pragma once
#include "models/instant.h"
#include "models/json.h"

#include <QString>

// A single-use token with which a new server's agent enrols.
struct EnrollmentToken {
    QString token;
    Instant expiresAt;

    // "installHint" must be a text; it is not kept.
    static EnrollmentToken fromJson(const Json& o);
};
