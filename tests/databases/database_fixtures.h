/*
 * Builds nlohmann-style FakeJson objects that the fake control plane returns for database engines,
 * instances, credentials and servers in the database page tests. Each builder fills every field
 * with fixed values and lets the caller set only the id, name and a few states. detail() extends
 * an instance() result with the extra fields of a detail answer. iso() formats times for fields a
 * test sets itself.
 */
#pragma once
// JSON of engines, instances, credentials and grants for the database page tests.
#include "fake_control_plane.h"

#include <QDateTime>
#include <string>

namespace dbfix {

// The time is converted to UTC and written in ISO form with milliseconds.
inline std::string iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

inline FakeJson engine(const std::string& id, const std::string& name, const std::string& category,
    const std::string& description = "A database.")
{
    // Every engine offers tags 16 and 15 on container port 5432, whatever its name or category.
    return {{"id", id}, {"name", name}, {"category", category}, {"description", description},
        {"versions", FakeJson::array({{{"tag", "16"}, {"label", "16 (latest)"}}, {{"tag", "15"}, {"label", "15"}}})},
        {"port", {{"container", 5432}, {"name", "SQL"}}}, {"auth", "password"}, {"usernameAllowed", true},
        {"defaultUsername", "app_admin"}, {"databaseNameAllowed", true}, {"architectures", {"amd64", "arm64"}},
        {"persistent", true}, {"minMemoryMb", 256}, {"defaultMemoryMb", 1024}, {"defaultCpus", 1.0},
        {"defaultStorageGb", 10}, {"license", "PostgreSQL License"}};
}

inline FakeJson instance(const std::string& id, const std::string& name, const std::string& phase = "running",
    const std::string& health = "healthy")
{
    return {{"id", id}, {"name", name}, {"engine", "postgresql"}, {"engineName", "PostgreSQL"},
        {"category", "relational"}, {"version", "16.4"}, {"deploymentId", "dep-" + id}, {"serverId", "s1"},
        {"serverName", "edge-01"}, {"access", "local"}, {"profile", "development"}, {"port", 5432},
        {"host", "edge-01.lan"}, {"databaseName", "app"}, {"adminUsername", "app_admin"},
        {"connectionString", "postgresql://app_admin@edge-01.lan:5432/app"}, {"memoryMb", 1024}, {"cpus", 0.5},
        {"storageGb", 20}, {"phase", phase}, {"healthStatus", health}, {"rotation", "in_place"},
        {"temporaryUsers", true}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// The instance is taken by value, so the caller's object is left unchanged; backups starts as an
// empty array.
inline FakeJson detail(FakeJson instance, bool canManage = true)
{
    instance["canManage"] = canManage;
    instance["backups"] = FakeJson::array();
    return instance;
}

inline FakeJson credential(const std::string& id, const std::string& name, const std::string& kind = "admin")
{
    // Admin credentials use the engine's default username "app_admin"; other kinds get "tmp_" plus
    // the credential id.
    return {{"id", id}, {"name", name}, {"kind", kind}, {"username", kind == "admin" ? "app_admin" : "tmp_" + id},
        {"version", 1}, {"ownerId", "u-owner"}, {"createdAt", "2025-01-01T00:00:00Z"}, {"active", true},
        {"canReveal", true}, {"canManage", true}};
}

inline FakeJson server(
    const std::string& id, const std::string& name, const std::string& arch, const std::string& status = "online")
{
    // The hostname is the name with ".lan" added, matching the host style used by instance().
    return {{"id", id}, {"name", name}, {"hostname", name + ".lan"}, {"os", "linux"}, {"arch", arch},
        {"agentVersion", "1.8.2"}, {"status", status}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

} // namespace dbfix
