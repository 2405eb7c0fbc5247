// Kubernetes clusters (one connected, one local kind cluster) with namespaces,
// nodes, Deployments, pods, events, retained revisions and Helm releases.
#include "demo_registry.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace demo_kubernetes {
namespace {

// One retained Deployment revision: a full copy of the spec as it was when the revision was made,
// so a rollback can restore every field and not just the image.
struct Revision {
    qint64 number = 0;
    std::string createdAt;
    DJson spec; // namespace, name, image, cpu, memory, replicas, gpuCount, gpuResource
};

// A Deployment and its history. The spec is the live state that pods, status and scheduling are
// computed from, and the last entry of revisions always holds the same spec.
struct Workload {
    DJson spec;
    // Unmanaged workloads, such as the seeded coredns, can be listed, inspected and rolled back,
    // but the update and delete routes refuse them with 403.
    bool managed = true;
    std::vector<Revision> revisions; // oldest first; the last one is current
};

// One entry of a Helm release's history. Status is "deployed" for at most one entry at a time, the
// newest one; every older entry is "superseded".
struct HelmRevision {
    qint64 revision = 0;
    std::string chartVersion;
    std::string status;
    DJson values;
};

// A Helm release, identified within its cluster by the pair (ns, name); findRelease matches on
// both.
struct HelmRelease {
    std::string ns;
    std::string name;
    std::string chart;
    std::vector<HelmRevision> history; // oldest first
};

// One cluster with all of its state. Pods are not stored: they are rebuilt from the workloads and
// nodes on every read.
struct Cluster {
    std::string id;
    std::string name;
    std::string apiServer;
    // Non-empty only for local kind clusters. The two DELETE routes use it to decide whether a
    // cluster may be disconnected or deleted.
    std::string localKindName;
    std::vector<std::string> namespaces;
    // Node objects carry ready, cpu, memory, a gpu map from resource name to count (or null), and
    // an optional usage object.
    DJson nodes = DJson::array();
    std::vector<Workload> workloads;
    DJson events = DJson::array();
    std::vector<HelmRelease> releases;
};

// Builds the eight-key spec that errorIn validates and that revisions copy. Default requests are
// 250m CPU and 512Mi memory, with no GPU.
DJson spec(const std::string& ns, const std::string& name, const std::string& image, qint64 replicas,
    const std::string& cpu = "250m", const std::string& memory = "512Mi", qint64 gpuCount = 0,
    const std::string& gpuResource = "")
{
    return {{"namespace", ns}, {"name", name}, {"image", image}, {"cpu", cpu}, {"memory", memory},
        {"replicas", replicas}, {"gpuCount", gpuCount}, {"gpuResource", gpuResource}};
}

// The revision history is made from the current spec. Each older image becomes a copy of the spec
// with that image, dated one day apart. With two older images, age starts at 3 days: revision 1 is
// 3 days old, revision 2 is 2 days old, and revision 3 (the current spec) is one hour old.
Workload workload(DJson s, bool managed, std::vector<std::string> olderImages = {})
{
    Workload w{s, managed, {}};
    qint64 n = 0;
    qint64 age = qint64(olderImages.size() + 1) * 86400;
    for (const auto& image : olderImages) {
        DJson old = s;
        old["image"] = image;
        w.revisions.push_back({++n, demoTime(-age), old});
        age -= 86400;
    }
    w.revisions.push_back({++n, demoTime(-3600), s});
    return w;
}

// Revisions are numbered 1..n in the order given. Only the last one is "deployed", and every entry
// starts with empty values.
HelmRelease release(
    const std::string& ns, const std::string& name, const std::string& chart, std::vector<std::string> versions)
{
    HelmRelease r{ns, name, chart, {}};
    for (size_t i = 0; i < versions.size(); ++i)
        r.history.push_back(
            {qint64(i + 1), versions[i], i + 1 == versions.size() ? "deployed" : "superseded", DJson::object()});
    return r;
}

DJson event(const char* reason, const char* object, const char* ns, const char* message)
{
    return {{"reason", reason}, {"object", object}, {"namespace", ns}, {"message", message}};
}

// Lazily built once on first call and then shared and mutated by every route. Cluster pointers
// obtained inside a route are used only within that call, because adding or erasing clusters moves
// the elements.
std::vector<Cluster>& clusters()
{
    static std::vector<Cluster> list = [] {
        Cluster prod;
        prod.id = "k8s-prod";
        prod.name = "prod-east";
        prod.apiServer = "https://10.20.0.10:6443";
        prod.namespaces = {"default", "kube-system", "shop", "ml"};
        prod.nodes = DJson::array({
            {{"name", "node-a"}, {"ready", true}, {"cpu", "8"}, {"memory", "32Gi"}, {"gpu", nullptr},
                {"usage", {{"cpu", "2.4"}, {"memory", "11.2Gi"}}}},
            {{"name", "node-b"}, {"ready", true}, {"cpu", "8"}, {"memory", "32Gi"}, {"gpu", nullptr},
                {"usage", {{"cpu", "3.1"}, {"memory", "14.8Gi"}}}},
            {{"name", "gpu-1"}, {"ready", true}, {"cpu", "16"}, {"memory", "64Gi"}, {"gpu", {{"nvidia.com/gpu", 2}}},
                {"usage", {{"cpu", "0.6"}, {"memory", "5.0Gi"}}}},
            {{"name", "node-c"}, {"ready", false}, {"cpu", "4"}, {"memory", "16Gi"}, {"gpu", nullptr}},
        });
        // The older images give storefront three revisions, and checkout two.
        prod.workloads.push_back(workload(spec("shop", "storefront", "ghcr.io/acme/storefront:2.4.1", 3, "500m", "1Gi"),
            true, {"ghcr.io/acme/storefront:2.3.0", "ghcr.io/acme/storefront:2.4.0"}));
        prod.workloads.push_back(workload(
            spec("shop", "checkout", "ghcr.io/acme/checkout:1.9.0", 2), true, {"ghcr.io/acme/checkout:1.8.2"}));
        // Asks for one nvidia.com/gpu per replica, so only gpu-1 can host it.
        prod.workloads.push_back(workload(
            spec("ml", "embeddings", "ghcr.io/acme/embeddings:0.7.0", 1, "2", "8Gi", 1, "nvidia.com/gpu"), true));
        prod.workloads.push_back(workload(
            spec("kube-system", "coredns", "registry.k8s.io/coredns/coredns:v1.11.1", 2, "100m", "170Mi"), false));
        prod.events = DJson::array({
            event("Scheduled", "pod/storefront-7d9f6-0", "shop",
                "Successfully assigned shop/storefront-7d9f6-0 to node-a"),
            event("Pulled", "pod/checkout-5c4b8-1", "shop",
                "Container image \"ghcr.io/acme/checkout:1.9.0\" already present"),
            event("NodeNotReady", "node/node-c", "default", "Node node-c status is now: NodeNotReady"),
            event("BackOff", "pod/checkout-5c4b8-1", "shop", "Back-off restarting failed container checkout"),
        });
        prod.releases.push_back(release("shop", "redis", "redis", {"18.1.0", "18.2.1", "18.4.0"}));
        prod.releases.push_back(release("default", "ingress-nginx", "ingress-nginx", {"4.9.1", "4.10.0"}));

        Cluster dev;
        dev.id = "k8s-kind-dev";
        dev.name = "dev";
        dev.apiServer = "https://127.0.0.1:40213";
        dev.localKindName = "vornick-dev";
        dev.namespaces = {"default", "kube-system"};
        dev.nodes = DJson::array({{{"name", "vornick-dev-control-plane"}, {"ready", true}, {"cpu", "4"},
            {"memory", "7941Mi"}, {"gpu", nullptr}, {"usage", {{"cpu", "0.4"}, {"memory", "1.3Gi"}}}}});
        dev.workloads.push_back(workload(spec("default", "hello", "nginx:1.27", 1, "100m", "128Mi"), true));
        dev.events = DJson::array({event("Started", "pod/hello-0", "default", "Started container hello")});
        dev.releases.push_back(release("default", "podinfo", "podinfo", {"6.5.4"}));
        // The connected cluster comes first and the local kind cluster second.
        return std::vector<Cluster>{prod, dev};
    }();
    return list;
}

// The summary used by the list and create routes. localKindName is empty for connected clusters.
DJson clusterJson(const Cluster& c)
{
    return {{"id", c.id}, {"name", c.name}, {"apiServer", c.apiServer}, {"localKindName", c.localKindName}};
}

bool hasNamespace(const Cluster& c, const std::string& ns)
{
    return std::find(c.namespaces.begin(), c.namespaces.end(), ns) != c.namespaces.end();
}

// Matches on namespace and name together, so the same name may exist in different namespaces.
Workload* findWorkload(Cluster& c, const QString& ns, const QString& name)
{
    return demoFind(c.workloads,
        [&](Workload& w) { return w.spec["namespace"] == ns.toStdString() && w.spec["name"] == name.toStdString(); });
}

HelmRelease* findRelease(Cluster& c, const QString& ns, const QString& name)
{
    return demoFind(
        c.releases, [&](const HelmRelease& r) { return r.ns == ns.toStdString() && r.name == name.toStdString(); });
}

// A short stable hash for generated pod names.
std::string podHash(const DJson& s)
{
    // Hashes the whole serialized spec, so changing any field, such as the image or the replica
    // count, gives every pod of the Deployment a new name.
    const QByteArray h = QCryptographicHash::hash(QByteArray::fromStdString(s.dump()), QCryptographicHash::Md5);
    return h.toHex().left(5).toStdString();
}

// Nodes that can run one replica of the spec, by the GPU resource it asks for.
std::vector<std::string> candidateNodes(const Cluster& c, const DJson& s)
{
    // A node qualifies when it is ready and, for a GPU spec, its gpu map lists the requested
    // resource with at least gpuCount units. The check is per replica: counts are not reduced as
    // replicas are placed. For example, embeddings (1 nvidia.com/gpu) gets only gpu-1, while a
    // spec with no GPU gets node-a, node-b and gpu-1. node-c is never chosen because it is not
    // ready.
    std::vector<std::string> out;
    const std::string gpu = s["gpuResource"].get<std::string>();
    const qint64 gpus = s["gpuCount"].get<qint64>();
    for (const auto& n : c.nodes) {
        if (!n["ready"].get<bool>())
            continue;
        if (gpus > 0) {
            const DJson& g = n["gpu"];
            if (!g.is_object() || !g.contains(gpu) || g[gpu].get<qint64>() < gpus)
                continue;
        }
        out.push_back(n["name"].get<std::string>());
    }
    return out;
}

struct Pod {
    std::string ns, name, node, phase, reason, image;
};

// Rebuilt on every call from the specs. Replica i is named name-hash-i and placed round-robin over
// the candidate nodes. Storefront's three replicas land on node-a, node-b and gpu-1 in that order.
std::vector<Pod> podsOf(const Cluster& c)
{
    std::vector<Pod> out;
    for (const auto& w : c.workloads) {
        const DJson& s = w.spec;
        const std::vector<std::string> nodes = candidateNodes(c, s);
        const std::string base = s["name"].get<std::string>() + "-" + podHash(s);
        for (qint64 i = 0; i < s["replicas"].get<qint64>(); ++i) {
            Pod p{s["namespace"], base + "-" + std::to_string(i), nodes.empty() ? "" : nodes[size_t(i) % nodes.size()],
                "Running", "", s["image"]};
            // With no candidate node, every replica is Pending with reason Unschedulable and an
            // empty node.
            if (nodes.empty()) {
                p.phase = "Pending";
                p.reason = "Unschedulable";
            } else if (s["name"] == "checkout" && i == 1) {
                p.reason = "CrashLoopBackOff";
            }
            out.push_back(p);
        }
    }
    return out;
}

// Returns the first problem found, or an empty string when the spec is valid. The type checks run
// first, so the later get calls never meet a null or a wrong type. This matters because
// workloadSpecFrom fills missing keys with null.
std::string errorIn(const DJson& s, const Cluster& c)
{
    // A DNS label: 1 to 63 lower-case letters, digits or '-', starting and ending with a letter or
    // digit.
    static const QRegularExpression dnsName(QStringLiteral("^[a-z0-9]([-a-z0-9]{0,61}[a-z0-9])?$"));
    for (const char* key : {"namespace", "name", "image", "cpu", "memory", "gpuResource"})
        if (!s.contains(key) || !s[key].is_string())
            return std::string(key) + " must be a text";
    for (const char* key : {"replicas", "gpuCount"})
        if (!s.contains(key) || !s[key].is_number_integer() || s[key].get<qint64>() < 0)
            return std::string(key) + " must be a whole number of at least 0";
    if (!dnsName.match(QString::fromStdString(s["name"].get<std::string>())).hasMatch())
        return "name must be a DNS label: lower-case letters, digits and '-'";
    if (!hasNamespace(c, s["namespace"]))
        return "namespace \"" + s["namespace"].get<std::string>() + "\" does not exist";
    if (s["image"].get<std::string>().empty())
        return "image is required";
    // Zero replicas is accepted, and it also skips the node check below.
    if (s["replicas"].get<qint64>() > 50)
        return "at most 50 replicas";
    if (s["gpuCount"].get<qint64>() > 0 && s["gpuResource"].get<std::string>().empty())
        return "choose a GPU resource for gpuCount above 0";
    // For example, 3 replicas asking for 4 nvidia.com/gpu on the prod cluster fail with "no ready
    // node offers 4 nvidia.com/gpu".
    if (s["replicas"].get<qint64>() > 0 && candidateNodes(c, s).empty())
        return "no ready node offers " + std::to_string(s["gpuCount"].get<qint64>()) + " "
            + s["gpuResource"].get<std::string>();
    return {};
}

// The estimated placement: replicas per node, spread round-robin.
DJson schedule(const Cluster& c, const DJson& s)
{
    // Maps node name to replica count, using the same round-robin as podsOf. Four replicas over
    // node-a, node-b and gpu-1 give node-a 2, node-b 1 and gpu-1 1. With no candidate node the map
    // stays empty.
    DJson placements = DJson::object();
    const std::vector<std::string> nodes = candidateNodes(c, s);
    for (qint64 i = 0; i < s["replicas"].get<qint64>() && !nodes.empty(); ++i) {
        const std::string& node = nodes[size_t(i) % nodes.size()];
        placements[node] = placements.value(node, 0) + 1;
    }
    return {{"placements", placements}, {"fits", true}};
}

bool isDryRun(const DemoCall& call)
{
    // Only the exact value "true" counts; any other value performs the change.
    return call.request.queryValue(QStringLiteral("dryRun")) == QLatin1String("true");
}

// Copies exactly the eight spec keys and ignores anything else in the body. A missing key becomes
// null, so errorIn names it instead of the lookup failing.
DJson workloadSpecFrom(const DJson& body)
{
    DJson s = DJson::object();
    for (const char* key : {"namespace", "name", "image", "cpu", "memory", "replicas", "gpuCount", "gpuResource"})
        s[key] = body.contains(key) ? body[key] : DJson(nullptr);
    return s;
}

DJson deploymentJson(const Cluster& c, const Workload& w)
{
    const DJson& s = w.spec;
    // A pod counts as ready when it is in the Deployment's namespace, its name starts with the
    // Deployment name plus "-", it is Running and it has no reason. Checkout's two replicas
    // therefore give "1/2" and the status Progressing.
    qint64 ready = 0;
    for (const auto& p : podsOf(c))
        if (p.ns == s["namespace"] && p.name.rfind(s["name"].get<std::string>() + "-", 0) == 0 && p.reason.empty()
            && p.phase == "Running")
            ++ready;
    // Zero replicas gives "0/0", and the status is Available.
    const qint64 replicas = s["replicas"].get<qint64>();
    return {{"namespace", s["namespace"]}, {"name", s["name"]}, {"image", s["image"]},
        {"ready", std::to_string(ready) + "/" + std::to_string(replicas)}, {"replicas", replicas},
        {"status", ready == replicas ? "Available" : "Progressing"}, {"managed", w.managed}, {"cpu", s["cpu"]},
        {"memory", s["memory"]}, {"gpuCount", s["gpuCount"]}, {"gpuResource", s["gpuResource"]}};
}

HttpResponse overview(const DemoCall& call)
{
    Cluster* c = demoFindById(clusters(), call.param("id"));
    if (!c)
        return notFound("cluster");
    // An empty namespace query means every namespace. A named one that the cluster lacks is a 404
    // and is not treated as an empty result.
    const std::string ns = call.request.queryValue(QStringLiteral("namespace")).toStdString();
    if (!ns.empty() && !hasNamespace(*c, ns))
        return notFound("namespace \"" + ns + "\"");
    // Deployments, pods and events are filtered by namespace. Namespaces and nodes are always
    // returned whole.
    const auto inScope = [&](const std::string& itemNs) { return ns.empty() || itemNs == ns; };

    DJson deployments = DJson::array();
    for (const auto& w : c->workloads)
        if (inScope(w.spec["namespace"]))
            deployments.push_back(deploymentJson(*c, w));
    DJson pods = DJson::array();
    for (const auto& p : podsOf(*c))
        if (inScope(p.ns))
            pods.push_back({{"namespace", p.ns}, {"name", p.name}, {"phase", p.phase},
                {"node", p.node.empty() ? DJson(nullptr) : DJson(p.node)}, {"reason", p.reason}});
    DJson events = DJson::array();
    for (const auto& e : c->events)
        if (inScope(e["namespace"]))
            events.push_back(e);
    return ok({{"namespaces", c->namespaces}, {"nodes", c->nodes}, {"deployments", deployments}, {"pods", pods},
        {"events", events}, {"truncated", false}});
}

HttpResponse podLogs(const DemoCall& call)
{
    Cluster* c = demoFindById(clusters(), call.param("id"));
    if (!c)
        return notFound("cluster");
    // Pods are regenerated here, so a pod name taken from an older overview stops matching once
    // its spec has changed.
    for (const auto& p : podsOf(*c)) {
        if (p.ns != call.param("ns").toStdString() || p.name != call.param("pod").toStdString())
            continue;
        // A Pending pod never started, so its log is empty but still 200.
        if (p.phase == "Pending")
            return HttpResponse::text(200, "");
        QByteArray out;
        // Produces twelve lines timestamped 17 seconds apart, the first 204 seconds ago. The first
        // line names the image. A pod with a reason ends in a fatal line. The others report a
        // latency of 1 + (i*7) % 9 ms: 8 ms for i=1 and 6 ms for i=2.
        for (int i = 0; i < 12; ++i) {
            out += QByteArray::fromStdString(demoTime(-(12 - i) * 17)) + " ";
            if (i == 0)
                out += "starting " + QByteArray::fromStdString(p.image) + "\n";
            else if (!p.reason.empty() && i == 11)
                out += "fatal: connection to payments-api refused, exiting\n";
            else
                out += "GET /healthz 200 " + QByteArray::number(1 + (i * 7) % 9) + "ms\n";
        }
        return HttpResponse::text(200, out);
    }
    return notFound("pod");
}

// Validates before anything else, and a dry run returns the estimated placement without touching
// state. An update replaces the spec and appends revision last+1. A create adds a new workload at
// revision 1. Both paths record a ScalingReplicaSet event.
HttpResponse applyWorkload(Cluster& c, Workload* existing, const DJson& s, bool dryRun)
{
    const std::string error = errorIn(s, c);
    if (!error.empty())
        return fail(422, error);
    if (dryRun)
        return ok({{"valid", true}, {"schedule", schedule(c, s)}});
    if (existing) {
        existing->spec = s;
        existing->revisions.push_back({existing->revisions.back().number + 1, demoTime(), s});
        c.events.push_back({{"reason", "ScalingReplicaSet"}, {"object", "deployment/" + s["name"].get<std::string>()},
            {"namespace", s["namespace"]}, {"message", "Rolled out " + s["image"].get<std::string>()}});
        return ok({{"name", s["name"]}, {"revision", existing->revisions.back().number}});
    }
    c.workloads.push_back(workload(s, true));
    // workload() dates the current revision an hour back, so a newly created Deployment's only
    // revision is restamped with the present time.
    c.workloads.back().revisions.back().createdAt = demoTime();
    c.events.push_back({{"reason", "ScalingReplicaSet"}, {"object", "deployment/" + s["name"].get<std::string>()},
        {"namespace", s["namespace"]},
        {"message", "Scaled up replica set to " + std::to_string(s["replicas"].get<qint64>())}});
    return created({{"name", s["name"]}, {"revision", 1}});
}

HttpResponse helmApply(const DemoCall& call)
{
    Cluster* c = demoFindById(clusters(), call.param("id"));
    if (!c)
        return notFound("cluster");
    const DJson body = call.body();
    // The namespace must be a string naming one of this cluster's namespaces.
    if (!body.contains("namespace") || !body["namespace"].is_string() || !hasNamespace(*c, body["namespace"]))
        return fail(422, "namespace does not exist");
    if (!body.contains("name") || !body["name"].is_string() || body["name"].get<std::string>().empty())
        return fail(422, "release name is required");
    if (!body.contains("values") || !body["values"].is_object())
        return fail(422, "values must be an object");
    if (!body.contains("chartBase64") || !body["chartBase64"].is_string())
        return fail(422, "chartBase64 is required");
    // Any invalid Base64 character aborts the decode instead of being skipped, and the decoded
    // flag is then false.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(body["chartBase64"]), QByteArray::AbortOnBase64DecodingErrors);
    // Checks the two-byte gzip signature at the start of the archive; nothing beyond it is read.
    if (!decoded || decoded.decoded.size() < 2 || uchar(decoded.decoded[0]) != 0x1f
        || uchar(decoded.decoded[1]) != 0x8b)
        return fail(422, "the chart is not a gzip-compressed archive");

    const std::string ns = body["namespace"];
    const std::string name = body["name"];
    HelmRelease* existing = findRelease(*c, QString::fromStdString(ns), QString::fromStdString(name));
    // The archive's size stands in for the chart's version, so a changed chart upgrades.
    const std::string version = "0.1." + std::to_string(decoded.decoded.size() % 1000);
    // An upgrade keeps the release's existing chart name; a new release is named after itself.
    const std::string chart = existing ? existing->chart : name;
    if (isDryRun(call))
        return ok({{"name", name}, {"chart", chart}, {"chartVersion", version}, {"upgrade", existing != nullptr}});
    if (!existing) {
        // A new release starts with one deployed revision that holds the submitted values. The
        // response reports it as 200, not 201.
        c->releases.push_back(release(ns, name, chart, {version}));
        c->releases.back().history.back().values = body["values"];
        return ok({{"name", name}, {"revision", 1}});
    }
    // The previously deployed revision is demoted before the new one is appended, so exactly one
    // entry stays "deployed".
    for (auto& h : existing->history)
        if (h.status == "deployed")
            h.status = "superseded";
    existing->history.push_back({existing->history.back().revision + 1, version, "deployed", body["values"]});
    return ok({{"name", name}, {"revision", existing->history.back().revision}});
}

DemoArea area("kubernetes", [](DemoRouter& r) {
    r.route("GET", "/api/kubernetes/clusters", [](const DemoCall&) {
        DJson out = DJson::array();
        for (const auto& c : clusters())
            out.push_back(clusterJson(c));
        return ok(out);
    });

    // Connecting a cluster needs a non-empty name and a kubeconfig string containing "clusters:".
    // The API server address and a single ready node are made up from the name.
    r.route("POST", "/api/kubernetes/clusters", [](const DemoCall& call) {
        const DJson body = call.body();
        if (!body.contains("name") || !body["name"].is_string() || body["name"].get<std::string>().empty())
            return fail(422, "name is required");
        if (!body.contains("kubeconfig") || !body["kubeconfig"].is_string()
            || body["kubeconfig"].get<std::string>().find("clusters:") == std::string::npos)
            return fail(422, "the kubeconfig has no clusters section");
        Cluster c;
        c.id = demoId("k8s");
        c.name = body["name"];
        c.apiServer = "https://" + body["name"].get<std::string>() + ".cluster.example:6443";
        c.namespaces = {"default", "kube-system"};
        c.nodes = DJson::array({{{"name", body["name"].get<std::string>() + "-node-1"}, {"ready", true}, {"cpu", "4"},
            {"memory", "16Gi"}, {"gpu", nullptr}}});
        clusters().push_back(c);
        return created(clusterJson(c));
    });

    r.route("POST", "/api/kubernetes/local-clusters", [](const DemoCall& call) {
        const DJson body = call.body();
        const std::string name
            = body.contains("name") && body["name"].is_string() ? body["name"].get<std::string>() : std::string();
        // The kind cluster is named after the display name: lower-case letters, digits and '-', as kind wants.
        QString kind = QString::fromStdString(name).trimmed().toLower();
        kind.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
        // The name is cut to 40 characters before the edge dashes are stripped, so a cut that ends
        // on a dash does not leave a trailing '-'.
        kind = kind.mid(0, 40).remove(QRegularExpression(QStringLiteral("^-+|-+$")));
        if (kind.isEmpty())
            return fail(422, "a local cluster's name needs at least one letter or digit");
        const std::string kindName = "vornick-" + kind.toStdString();
        // Two display names that reduce to the same kind name conflict, for example "Dev" and
        // "dev!".
        for (const auto& c : clusters())
            if (c.localKindName == kindName)
                return fail(409, "a local cluster named \"" + kindName + "\" exists");
        Cluster c;
        c.id = demoId("k8s-kind");
        c.name = QString::fromStdString(name).trimmed().toStdString();
        c.localKindName = kindName;
        // The port is 41000 plus the number of clusters before this one is added: with the two
        // seeded clusters, 41002.
        c.apiServer = "https://127.0.0.1:" + std::to_string(41000 + clusters().size());
        c.namespaces = {"default", "kube-system", "local-path-storage"};
        c.nodes = DJson::array({{{"name", c.localKindName + "-control-plane"}, {"ready", true}, {"cpu", "4"},
            {"memory", "7941Mi"}, {"gpu", nullptr}}});
        clusters().push_back(c);
        return created(clusterJson(c));
    });

    // Only connected clusters can be disconnected here. Local ones must go through the
    // local-clusters route, and the reverse holds below.
    r.route("DELETE", "/api/kubernetes/clusters/{id}", [](const DemoCall& call) {
        auto& list = clusters();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->id != call.param("id").toStdString())
                continue;
            if (!it->localKindName.empty())
                return fail(409, "a local cluster is deleted, not disconnected");
            list.erase(it);
            return noContent();
        }
        return notFound("cluster");
    });

    r.route("DELETE", "/api/kubernetes/local-clusters/{id}", [](const DemoCall& call) {
        auto& list = clusters();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->id != call.param("id").toStdString())
                continue;
            if (it->localKindName.empty())
                return fail(409, "only local clusters can be deleted; disconnect this one instead");
            list.erase(it);
            return noContent();
        }
        return notFound("cluster");
    });

    r.route("GET", "/api/kubernetes/clusters/{id}/overview", overview);
    r.route("GET", "/api/kubernetes/clusters/{id}/pods/{ns}/{pod}/logs", podLogs);

    r.route("POST", "/api/kubernetes/clusters/{id}/workloads", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        if (!c)
            return notFound("cluster");
        const DJson s = workloadSpecFrom(call.body());
        // The duplicate check runs only when both keys are strings. Otherwise errorIn reports the
        // bad field instead.
        if (s["namespace"].is_string() && s["name"].is_string()
            && findWorkload(*c, QString::fromStdString(s["namespace"]), QString::fromStdString(s["name"])))
            return fail(409, "a Deployment with this name exists in the namespace");
        return applyWorkload(*c, nullptr, s, isDryRun(call));
    });

    r.route("PUT", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        if (!c)
            return notFound("cluster");
        Workload* w = findWorkload(*c, call.param("ns"), call.param("name"));
        if (!w)
            return notFound("Deployment");
        if (!w->managed)
            return fail(403, "this Deployment is not managed here");
        DJson s = workloadSpecFrom(call.body());
        // The body must repeat the Deployment's own namespace and name; renaming through an update
        // is refused.
        if (s["namespace"] != w->spec["namespace"] || s["name"] != w->spec["name"])
            return fail(422, "namespace and name cannot change");
        HttpResponse out = applyWorkload(*c, w, s, isDryRun(call));
        return out;
    });

    r.route("DELETE", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        if (!c)
            return notFound("cluster");
        Workload* w = findWorkload(*c, call.param("ns"), call.param("name"));
        if (!w)
            return notFound("Deployment");
        if (!w->managed)
            return fail(403, "this Deployment is not managed here");
        // The workload's index is recovered from its pointer into the vector's storage, and the
        // element is then erased.
        c->workloads.erase(c->workloads.begin() + (w - c->workloads.data()));
        return noContent();
    });

    r.route("GET", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/revisions", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        Workload* w = c ? findWorkload(*c, call.param("ns"), call.param("name")) : nullptr;
        if (!w)
            return notFound("Deployment");
        DJson out = DJson::array();
        // The list runs newest first, so only the first entry is marked current.
        for (auto it = w->revisions.rbegin(); it != w->revisions.rend(); ++it)
            out.push_back({{"revision", it->number}, {"image", it->spec["image"]}, {"createdAt", it->createdAt},
                {"current", it == w->revisions.rbegin()}});
        return ok(out);
    });

    r.route("POST", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}/rollback", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        Workload* w = c ? findWorkload(*c, call.param("ns"), call.param("name")) : nullptr;
        if (!w)
            return notFound("Deployment");
        const DJson body = call.body();
        if (!body.contains("revision") || !body["revision"].is_number_integer())
            return fail(422, "revision must be a whole number");
        // A rollback never rewrites history. It appends a new revision that copies the chosen
        // spec: with revisions 1 to 3, rolling back to 1 creates revision 4 equal to revision 1.
        for (const auto& rev : w->revisions) {
            if (rev.number != body["revision"].get<qint64>())
                continue;
            if (isDryRun(call))
                return ok({{"valid", true}, {"schedule", schedule(*c, rev.spec)}});
            // The spec is copied out first because rev refers to an element of the revisions
            // vector that the push_back below may reallocate.
            const DJson restored = rev.spec;
            w->spec = restored;
            w->revisions.push_back({w->revisions.back().number + 1, demoTime(), restored});
            return ok({{"revision", w->revisions.back().number}});
        }
        return fail(404, "revision not retained");
    });

    r.route("POST", "/api/kubernetes/clusters/{id}/ai/ollama", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        if (!c)
            return notFound("cluster");
        const DJson body = call.body();
        if (!body.contains("model") || !body["model"].is_string() || body["model"].get<std::string>().empty())
            return fail(422, "model is required");
        if (!body.contains("storageGi") || !body["storageGi"].is_number_integer()
            || body["storageGi"].get<qint64>() < 1)
            return fail(422, "storageGi must be at least 1");
        // The image and a single replica are forced. Namespace, name, resources and GPU fields
        // come from the body and are validated by applyWorkload.
        DJson s = workloadSpecFrom(body);
        s["image"] = "ollama/ollama:latest";
        s["replicas"] = 1;
        if (s["namespace"].is_string() && s["name"].is_string()
            && findWorkload(*c, QString::fromStdString(s["namespace"]), QString::fromStdString(s["name"])))
            return fail(409, "a Deployment with this name exists in the namespace");
        HttpResponse out = applyWorkload(*c, nullptr, s, isDryRun(call));
        return out;
    });

    r.route("GET", "/api/kubernetes/clusters/{id}/helm", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        if (!c)
            return notFound("cluster");
        const std::string ns = call.request.queryValue(QStringLiteral("namespace")).toStdString();
        DJson out = DJson::array();
        for (const auto& rel : c->releases) {
            if (!ns.empty() && rel.ns != ns)
                continue;
            // A release's current state is its newest history entry.
            const HelmRevision& cur = rel.history.back();
            out.push_back({{"name", rel.name}, {"namespace", rel.ns}, {"chart", rel.chart},
                {"chartVersion", cur.chartVersion}, {"status", cur.status}, {"revision", cur.revision}});
        }
        return ok(out);
    });

    r.route("POST", "/api/kubernetes/clusters/{id}/helm", helmApply);

    r.route("GET", "/api/kubernetes/clusters/{id}/helm/{ns}/{release}/history", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        HelmRelease* rel = c ? findRelease(*c, call.param("ns"), call.param("release")) : nullptr;
        if (!rel)
            return notFound("release");
        DJson out = DJson::array();
        // The history is returned newest first.
        for (auto it = rel->history.rbegin(); it != rel->history.rend(); ++it)
            out.push_back({{"revision", it->revision}, {"chartVersion", it->chartVersion}, {"status", it->status}});
        return ok(out);
    });

    r.route("POST", "/api/kubernetes/clusters/{id}/helm/{ns}/{release}/rollback", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        HelmRelease* rel = c ? findRelease(*c, call.param("ns"), call.param("release")) : nullptr;
        if (!rel)
            return notFound("release");
        const DJson body = call.body();
        if (!body.contains("revision") || !body["revision"].is_number_integer())
            return fail(422, "revision must be a whole number");
        // The target is copied before the loop, since the append below may reallocate the history
        // it lives in. For example, rolling redis (revisions 1 to 3) back to 1 supersedes 3 and
        // appends revision 4, deployed with chart 18.1.0 and revision 1's values.
        for (const auto& h : rel->history) {
            if (h.revision != body["revision"].get<qint64>())
                continue;
            const HelmRevision target = h;
            for (auto& other : rel->history)
                if (other.status == "deployed")
                    other.status = "superseded";
            rel->history.push_back({rel->history.back().revision + 1, target.chartVersion, "deployed", target.values});
            return noContent();
        }
        return fail(404, "revision not in the release's history");
    });

    r.route("DELETE", "/api/kubernetes/clusters/{id}/helm/{ns}/{release}", [](const DemoCall& call) {
        Cluster* c = demoFindById(clusters(), call.param("id"));
        HelmRelease* rel = c ? findRelease(*c, call.param("ns"), call.param("release")) : nullptr;
        if (!rel)
            return notFound("release");
        // The release's index is recovered from its pointer, as in the workload delete.
        c->releases.erase(c->releases.begin() + (rel - c->releases.data()));
        return noContent();
    });
});

} // namespace
} // namespace demo_kubernetes
