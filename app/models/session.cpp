/*
 * Builds an account from four required JSON fields and reads one access flag, which counts as set
 * only when it is the JSON true.
 */
#include "models/session.h"

AppUser AppUser::fromJson(const Json& o)
{
    return {jr::reqText(o, "id"), jr::reqText(o, "email"), jr::reqText(o, "role"), jr::reqInstant(o, "createdAt")};
}

bool accessFlag(const Json& settings, const char* key)
{
    if (!settings.is_object())
        return false;
    auto it = settings.find(key);
    return it != settings.end() && *it == Json(true);
}
