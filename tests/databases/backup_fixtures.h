#pragma once
// Backups and Postgres answers for the database administration tests.
#include "fake_control_plane.h"

#include <string>

namespace dbfix {

inline FakeJson backup(const std::string& id, const std::string& status = "completed", bool quiesced = true,
    const std::string& format = "volumes", const std::string& createdAt = "2025-03-01T10:00:00Z")
{
    return {{"id", id}, {"deploymentId", "dep"}, {"status", status}, {"origin", "manual"}, {"quiesced", quiesced},
        {"format", format}, {"createdAt", createdAt}};
}

} // namespace dbfix
