#pragma once
// The container fleet that the container, image, network and volume areas share:
// networks list the containers attached to them, volumes the containers that mount
// them, images the containers that run them.
#include "demo_registry.h"

#include <QList>
#include <string>
#include <utility>

struct FleetPortState {
    int privatePort = 0;
    int publicPort = 0; // 0: not published
    std::string type = "tcp";
};

struct FleetMountState {
    std::string type; // "volume" or "bind"
    std::string name; // the volume's name; empty for a bind mount
    std::string source;
    std::string destination;
    bool readWrite = true;
};

struct FleetNetworkLink {
    std::string name;
    std::string ipAddress;
};

struct FleetContainerState {
    std::string serverId;
    std::string id;
    std::string name;
    std::string image;
    std::string state; // running, exited, paused, restarting, created
    std::string status;
    qint64 createdUnix = 0;
    qint64 startedUnix = 0;  // when its process last started (0: never); "Up ..." counts from here
    qint64 finishedUnix = 0; // when its process last ended (0: never); "Exited ... ago" counts from here
    int exitCode = 0;
    QList<FleetPortState> ports;
    QList<FleetNetworkLink> networks;
    QList<FleetMountState> mounts;
    std::string stackId;
    std::string stackName;
    std::string deploymentId; // the deployment that runs it, if any
    std::string ownerId;
    std::string ownerEmail;
    std::string environment;
    QList<std::string> tags;
    QList<std::string> command;
    QList<std::string> env;
    QList<std::pair<std::string, std::string>> labels; // given at creation, besides Compose's own
    std::string restartPolicyName = "unless-stopped";
    qint64 restartPolicyMaxRetryCount = 0;
    qint64 nanoCpus = 0;
    qint64 memoryLimitBytes = 0;
    qint64 memoryReservationBytes = 0;
    qint64 pidsLimit = 0;
    qint64 restartCount = 0;
    bool healthCheck = false;
    std::string health = "healthy";   // what the health check reports once started: healthy or unhealthy
    qint64 healthStartSeconds = 60;   // after each start the check reports "starting" this long
    QList<std::string> earlierImages; // newest last
};

// A container id as the runtime gives it (64 hex digits) that starts with `prefix`, the same in every run.
std::string demoFleetLongId(const std::string& prefix);
// The containers of every demo server, seeded on first use.
QList<FleetContainerState>& demoFleet();
FleetContainerState* demoFleetContainer(const std::string& serverId, const std::string& containerId);
// Runs a lifecycle action ("start", "stop", ...) on a container; an error text, empty on success.
std::string demoFleetAction(const std::string& serverId, const std::string& containerId, const std::string& action);
// A container as a server reports it (the fleet list adds the server, stack, owner and tags).
DJson demoFleetContainerInfo(const FleetContainerState& c);
// A running container's CPU use (100 per core) at a point of its wave; one busy container passes 100.
double demoFleetCpuPercent(const FleetContainerState& c, double phase);
// The share of its memory limit (of a default size without one) a running container uses at a point of its
// wave; the database runs close to its limit.
double demoFleetMemoryShare(const FleetContainerState& c, double phase);
// The display name of a demo server; empty when there is no such server.
std::string demoFleetServerName(const std::string& serverId);
const QList<std::string>& demoFleetServerIds();
// The image id of an image reference on a server ("sha256:..."), made up when not pulled.
std::string demoFleetImageId(const std::string& serverId, const std::string& ref);
// Creates a named volume on a server unless it exists (a container mounting it needs it).
void demoFleetEnsureVolume(const std::string& serverId, const std::string& name);
// Puts an image on a server unless it is there (creating a container pulls its image).
void demoFleetEnsureImage(const std::string& serverId, const std::string& ref);
