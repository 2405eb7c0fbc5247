/*
 * Reads an enrollment token from JSON; installHint must be text but is discarded.
 */
#include "api/enrollment_token.h"

#include "models/json_read.h"

EnrollmentToken EnrollmentToken::fromJson(const Json& o)
{
    EnrollmentToken t{jr::reqText(o, "token"), jr::reqInstant(o, "expiresAt")};
    jr::reqText(o, "installHint");
    return t;
}
