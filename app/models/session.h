#pragma once
// Accounts and the access setting of the control plane.
#include "models/instant.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QString>

// One account, as listed and as the signed-in user.
struct AppUser {
    QString id;
    QString email;
    QString role; // "admin" or "viewer"; any text is kept
    Instant createdAt;

    // Exactly the role "admin" (case-sensitive).
    bool isAdmin() const { return role == QLatin1String("admin"); }

    static AppUser fromJson(const Json& o);
};

// The access settings travel as a raw JSON object. A flag in it ("localListener",
// "requireLocalLogin") counts as set only when it is the JSON true.
bool accessFlag(const Json& settings, const char* key);
