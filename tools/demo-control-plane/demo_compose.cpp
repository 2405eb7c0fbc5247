// Demo area: stored Compose files with their versions and Git links, the YAML
// parse and render services, and environment-variable groups.
#include "demo_registry.h"

#include <QRegularExpression>
#include <QStringList>

DJson demoGitDrift(const std::string& repositoryId, int deployedIndex);

namespace demo_compose {
namespace {

struct Version {
    std::string id;
    int number = 1;
    std::string name;
    std::string content;
    std::string gitCommit;
    std::string createdAt;
};

struct ComposeFileState {
    DJson file;
    QList<Version> versions;
};

QList<ComposeFileState>& files()
{
    static QList<ComposeFileState> list;
    return list;
}

QList<DJson>& groups()
{
    static QList<DJson> list;
    return list;
}

// Top-level service names and their image and ports, read line by line: enough
// for the demo's own files and for simple hand-written ones.
DJson parseYaml(const std::string& content)
{
    DJson services = DJson::array();
    DJson names = DJson::array();
    DJson errors = DJson::array();
    const QStringList lines = QString::fromStdString(content).split(QLatin1Char('\n'));
    bool inServices = false;
    bool inPorts = false;
    static const QRegularExpression serviceLine(QStringLiteral("^  ([A-Za-z0-9_.-]+):\\s*$"));
    static const QRegularExpression imageLine(QStringLiteral("^    image:\\s*(\\S+)"));
    static const QRegularExpression commandLine(QStringLiteral("^    command:\\s*(.+)$"));
    static const QRegularExpression restartLine(QStringLiteral("^    restart:\\s*(\\S+)"));
    static const QRegularExpression listItem(QStringLiteral("^      -\\s*\"?([^\"]+)\"?\\s*$"));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (!line.startsWith(QLatin1Char(' '))) {
            inServices = line.trimmed() == QLatin1String("services:");
            continue;
        }
        if (!inServices)
            continue;
        if (auto m = serviceLine.match(line); m.hasMatch()) {
            services.push_back({{"name", m.captured(1).toStdString()}});
            names.push_back(m.captured(1).toStdString());
            inPorts = false;
            continue;
        }
        if (services.empty())
            continue;
        DJson& service = services.back();
        if (line.startsWith(QLatin1String("    ")) && !line.startsWith(QLatin1String("     ")))
            inPorts = line.trimmed() == QLatin1String("ports:");
        if (auto m = imageLine.match(line); m.hasMatch())
            service["image"] = m.captured(1).toStdString();
        else if (auto m = commandLine.match(line); m.hasMatch())
            service["command"] = m.captured(1).trimmed().toStdString();
        else if (auto m = restartLine.match(line); m.hasMatch())
            service["restart"] = m.captured(1).toStdString();
        else if (auto m = listItem.match(line); m.hasMatch() && inPorts)
            service["ports"].push_back(m.captured(1).toStdString());
    }
    if (services.empty())
        errors.push_back("no services defined");
    // Settings the visual editor has no fields for: the file stays YAML-only.
    DJson warnings = DJson::array();
    static const QRegularExpression unsupported(QStringLiteral("^\\s+(build|networks|healthcheck):"));
    for (const QString& line : lines) {
        if (auto m = unsupported.match(line); m.hasMatch()) {
            const std::string key = m.captured(1).toStdString();
            const std::string text = "\"" + key + "\" is kept in YAML but can't be edited visually";
            if (std::find(warnings.begin(), warnings.end(), DJson(text)) == warnings.end())
                warnings.push_back(text);
        }
        if (line.contains(QLatin1Char('\t')) && errors.empty())
            errors.push_back("tabs are not allowed for indentation");
    }
    for (const auto& service : services)
        if (!service.contains("image"))
            errors.push_back("service \"" + service["name"].get<std::string>() + "\" has no image");
    return {{"valid", errors.empty()}, {"errors", errors}, {"serviceNames", names},
        {"visualEditable", errors.empty() && warnings.empty()}, {"services", services}, {"warnings", warnings}};
}

std::string renderYaml(const DJson& services)
{
    std::string out = "services:\n";
    for (const auto& s : services) {
        out += "  " + s.value("name", std::string("service")) + ":\n";
        out += "    image: " + s.value("image", std::string()) + "\n";
        if (s.contains("command"))
            out += "    command: " + s["command"].get<std::string>() + "\n";
        if (s.contains("restart"))
            out += "    restart: " + s["restart"].get<std::string>() + "\n";
        for (const char* list : {"ports", "volumes"}) {
            if (!s.contains(list))
                continue;
            out += std::string("    ") + list + ":\n";
            for (const auto& item : s[list])
                out += "      - \"" + item.get<std::string>() + "\"\n";
        }
        if (s.contains("environment")) {
            out += "    environment:\n";
            for (const auto& [key, value] : s["environment"].items())
                out += "      " + key + ": \"" + value.get<std::string>() + "\"\n";
        }
        if (s.contains("healthCheckTest")) {
            out += "    healthcheck:\n      test: [\"CMD-SHELL\", \"" + s["healthCheckTest"].get<std::string>()
                + "\"]\n";
            if (s.contains("healthCheckIntervalSeconds"))
                out += "      interval: " + std::to_string(s["healthCheckIntervalSeconds"].get<qint64>()) + "s\n";
            if (s.contains("healthCheckRetries"))
                out += "      retries: " + std::to_string(s["healthCheckRetries"].get<qint64>()) + "\n";
        }
    }
    return out;
}

// A text the control plane can't read is refused with its errors listed.
bool brokenYaml(const std::string& content, HttpResponse& refused)
{
    const DJson parsed = parseYaml(content);
    if (parsed["valid"].get<bool>())
        return false;
    refused = HttpResponse::json(422, {{"error", "invalid Compose file"}, {"errors", parsed["errors"]}});
    return true;
}

// Settings the visual editor has no fields for: a file using them parses with a warning each and
// is not visually editable.
DJson withVisualLimits(const std::string& content, DJson parsed)
{
    static const QRegularExpression hidden(
        QStringLiteral("^    (build|networks|healthcheck|depends_on|labels):"), QRegularExpression::MultilineOption);
    auto it = hidden.globalMatch(QString::fromStdString(content));
    while (it.hasNext()) {
        const QString key = it.next().captured(1);
        // A shell-form health check is what the visual editor writes, and reads back.
        if (key == QLatin1String("healthcheck") && content.find("test: [\"CMD-SHELL\"") != std::string::npos)
            continue;
        const QString warning
            = QLatin1Char('"') + key + QStringLiteral("\" is kept in the file but not shown in the visual editor");
        parsed["warnings"].push_back(warning.toStdString());
        parsed["visualEditable"] = false;
    }
    return parsed;
}

// Volumes and environment entries of each service, which the line reader above leaves out, so that
// a visual edit survives a round trip through YAML.
DJson withListsAndEnvironment(const std::string& content, DJson parsed)
{
    static const QRegularExpression serviceLine(QStringLiteral("^  ([A-Za-z0-9_.-]+):\\s*$"));
    static const QRegularExpression sectionLine(QStringLiteral("^    ([a-z_]+):\\s*$"));
    static const QRegularExpression itemLine(QStringLiteral("^      -\\s*\"?([^\"]*)\"?\\s*$"));
    static const QRegularExpression pairLine(QStringLiteral("^      ([A-Za-z_][A-Za-z0-9_]*):\\s*\"?([^\"]*)\"?\\s*$"));
    DJson* service = nullptr;
    QString section;
    for (const QString& line : QString::fromStdString(content).split(QLatin1Char('\n'))) {
        if (auto m = serviceLine.match(line); m.hasMatch()) {
            service = nullptr;
            for (auto& s : parsed["services"]) {
                if (s.value("name", std::string()) == m.captured(1).toStdString())
                    service = &s;
            }
            section.clear();
        } else if (auto m = sectionLine.match(line); m.hasMatch()) {
            section = m.captured(1);
        } else if (!line.startsWith(QLatin1String("      "))) {
            if (!line.trimmed().isEmpty())
                section.clear();
        } else if (service && section == QLatin1String("volumes")) {
            if (auto item = itemLine.match(line); item.hasMatch())
                (*service)["volumes"].push_back(item.captured(1).toStdString());
        } else if (service && section == QLatin1String("healthcheck")) {
            static const QRegularExpression shellTest(
                QStringLiteral("^      test: \\[\"CMD-SHELL\", \"(.*)\"\\]\\s*$"));
            static const QRegularExpression number(QStringLiteral("^      (interval|retries): (\\d+)s?\\s*$"));
            if (auto t = shellTest.match(line); t.hasMatch())
                (*service)["healthCheckTest"] = t.captured(1).toStdString();
            else if (auto n = number.match(line); n.hasMatch())
                (*service)[n.captured(1) == QLatin1String("interval") ? "healthCheckIntervalSeconds"
                                                                      : "healthCheckRetries"]
                    = n.captured(2).toLongLong();
        } else if (service && section == QLatin1String("environment")) {
            if (auto pair = pairLine.match(line); pair.hasMatch())
                (*service)["environment"][pair.captured(1).toStdString()] = pair.captured(2).toStdString();
            else if (auto item = itemLine.match(line); item.hasMatch() && item.captured(1).contains(QLatin1Char('=')))
                (*service)["environment"][item.captured(1).section(QLatin1Char('='), 0, 0).toStdString()]
                    = item.captured(1).section(QLatin1Char('='), 1).toStdString();
        }
    }
    return parsed;
}

// Lines a YAML reader refuses outright: tabs in the indentation, or text without a key.
DJson yamlLineErrors(const std::string& content)
{
    DJson errors = DJson::array();
    const QStringList lines = QString::fromStdString(content).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const QString bare = line.trimmed();
        if (bare.isEmpty() || bare.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('\t')) || line.contains(QStringLiteral(" \t")))
            errors.push_back("line " + std::to_string(i + 1) + ": tab characters are not allowed in indentation");
        else if (!bare.contains(QLatin1Char(':')) && !bare.startsWith(QLatin1Char('-')))
            errors.push_back("line " + std::to_string(i + 1) + ": expected a key followed by \":\"");
    }
    return errors;
}

DJson serviceNames(const std::string& content)
{
    return parseYaml(content)["serviceNames"];
}

ComposeFileState* findFile(const QString& id)
{
    return demoFind(files(), [&id](ComposeFileState& f) { return f.file["id"] == id.toStdString(); });
}

DJson versionSummary(const Version& v)
{
    return {{"id", v.id}, {"versionNumber", v.number}, {"name", v.name}, {"gitCommit", v.gitCommit},
        {"createdAt", v.createdAt}};
}

// Saves the file's current state as a new version.
void saveVersion(ComposeFileState& f)
{
    const int number = f.file["version"].get<int>();
    f.versions.append({demoId("ver"), number, f.file["name"].get<std::string>(), f.file["content"].get<std::string>(),
        f.file.value("gitCommit", std::string()), f.file["updatedAt"].get<std::string>()});
}

// The shop stack that runs on edge-01 (its containers belong to the production deployment of this file).
const char* const shopYaml = "services:\n"
                             "  web:\n"
                             "    image: nginx:1.25\n"
                             "    restart: unless-stopped\n"
                             "    ports:\n"
                             "      - \"8080:80\"\n"
                             "      - \"8443:443\"\n"
                             "  api:\n"
                             "    image: ghcr.io/acme/api:2.3.1\n"
                             "    command: node server.js\n"
                             "    ports:\n"
                             "      - \"3000:3000\"\n"
                             "  postgres:\n"
                             "    image: postgres:16\n"
                             "    restart: always\n"
                             "  cache:\n"
                             "    image: redis:7\n"
                             "  migrate:\n"
                             "    image: ghcr.io/acme/api:2.3.1\n"
                             "    command: node migrate.js\n"
                             "    restart: on-failure\n";
const char* const blogYaml = "services:\n"
                             "  ghost:\n"
                             "    image: ghost:5\n"
                             "    ports:\n"
                             "      - \"2368:2368\"\n"
                             "  db:\n"
                             "    image: mysql:8\n";
const char* const monitoringYaml = "services:\n"
                                   "  prometheus:\n"
                                   "    image: prom/prometheus:v2.51.0\n"
                                   "    ports:\n"
                                   "      - \"9090:9090\"\n"
                                   "  grafana:\n"
                                   "    image: grafana/grafana:10.4.0\n"
                                   "    ports:\n"
                                   "      - \"3000:3000\"\n";

const char* const billingYaml = "services:\n"
                                "  api:\n"
                                "    image: ghcr.io/acme/billing-api:3.2.0\n"
                                "    ports:\n"
                                "      - \"8081:8080\"\n"
                                "  scheduler:\n"
                                "    image: ghcr.io/acme/billing-scheduler:3.2.0\n";
const char* const analyticsYaml = "services:\n"
                                  "  api:\n"
                                  "    image: ghcr.io/acme/analytics-api:2.0.3\n"
                                  "    ports:\n"
                                  "      - \"8090:8080\"\n"
                                  "  clickhouse:\n"
                                  "    image: clickhouse/clickhouse-server:24.8\n";
const char* const docsYaml = "services:\n"
                             "  docs:\n"
                             "    image: nginx:1.25\n"
                             "    ports:\n"
                             "      - \"8088:80\"\n"
                             "    volumes:\n"
                             "      - ./site:/usr/share/nginx/html:ro\n";

// Uses settings the visual editor cannot show, with comments a round trip must keep.
const char* const gatewayYaml = "# Edge gateway: keep the healthcheck in sync with the proxy's /ready endpoint.\n"
                                "services:\n"
                                "  proxy:\n"
                                "    image: traefik:v3.0\n"
                                "    ports:\n"
                                "      - \"443:443\"\n"
                                "    healthcheck:\n"
                                "      test: [\"CMD\", \"traefik\", \"healthcheck\"]\n"
                                "      interval: 30s\n"
                                "  auth:\n"
                                "    image: ghcr.io/acme/auth:0.9.1\n"
                                "    build: ./auth\n";

void addFile(const std::string& id, const std::string& name, const std::string& content, int days, DJson git)
{
    ComposeFileState f;
    f.file = {{"id", id}, {"name", name}, {"content", content}, {"version", 1}, {"serviceNames", serviceNames(content)},
        {"createdAt", demoTime(-86400 * days)}, {"updatedAt", demoTime(-86400 * days)}};
    for (auto& [key, value] : git.items())
        f.file[key] = value;
    saveVersion(f);
    files().append(std::move(f));
}

void seed()
{
    addFile("cf-shop", "shop", shopYaml, 30,
        {{"gitRepositoryId", "repo-shop"}, {"gitRef", "main"}, {"gitPath", "deploy/docker-compose.yml"},
            {"gitCommit", "cfae01145082b174771835472a11e9293d71b9c3"}, {"gitSyncedAt", demoTime(-3600 * 5)}});
    addFile("cf-blog", "blog", blogYaml, 60, DJson::object());
    addFile("cf-monitoring", "monitoring", monitoringYaml, 12,
        {{"gitRepositoryId", "repo-monitoring"}, {"gitRef", "main"}, {"gitPath", "docker-compose.yml"},
            {"gitCommit", "b15e8cdb61f132804e7e1f60eaeb52d8ee8f4baf"}, {"gitSyncedAt", demoTime(-3600 * 6)}});
    addFile("cf-gateway", "gateway", gatewayYaml, 8, DJson::object());
    addFile("cf-billing", "billing", billingYaml, 40, DJson::object());
    addFile("cf-analytics", "analytics", analyticsYaml, 10, DJson::object());
    addFile("cf-docs", "docs-site", docsYaml, 20,
        {{"gitRepositoryId", "repo-docs"}, {"gitRef", "trunk"}, {"gitPath", "compose.yaml"},
            {"gitCommit", "d32abe1db42c5db6789095f6f8cd97a7a54562da"}, {"gitSyncedAt", demoTime(-86400 * 2)}});
    // A few edits on the shop and blog files, so the version history has content.
    for (auto* f : {&files()[0], &files()[1]}) {
        for (int i = 0; i < 2; ++i) {
            std::string content = f->file["content"].get<std::string>();
            content += "# tuned " + std::to_string(i + 1) + "\n";
            f->file["content"] = content;
            f->file["version"] = f->file["version"].get<int>() + 1;
            f->file["updatedAt"] = demoTime(-86400 * (5 - 2 * i));
            saveVersion(*f);
        }
    }

    const auto variable = [](const char* key, const char* label, const char* def, bool secret) {
        return DJson{{"key", key}, {"label", label}, {"default", def}, {"secret", secret}};
    };
    groups().append(DJson{{"id", "evg-shop-prod"}, {"name", "Shop production"}, {"environment", "production"},
        {"variables",
            {variable("DATABASE_URL", "Database URL", "postgres://shop@db-1:5432/shop", false),
                variable("STRIPE_KEY", "Stripe secret key", "", true),
                variable("LOG_LEVEL", "Log level", "info", false)}},
        {"createdAt", demoTime(-86400 * 20)}, {"updatedAt", demoTime(-86400 * 2)}});
    groups().append(DJson{{"id", "evg-shop-staging"}, {"name", "Shop staging"}, {"environment", "staging"},
        {"variables",
            {variable("DATABASE_URL", "Database URL", "postgres://shop@db-2:5432/shop_staging", false),
                variable("LOG_LEVEL", "Log level", "debug", false)}},
        {"createdAt", demoTime(-86400 * 18)}, {"updatedAt", demoTime(-86400 * 18)}});
    groups().append(DJson{{"id", "evg-smtp"}, {"name", "Mail relay"}, {"environment", "development"},
        {"variables",
            {variable("SMTP_HOST", "SMTP host", "mail.internal", false),
                variable("SMTP_PASSWORD", "SMTP password", "", true)}},
        {"createdAt", demoTime(-86400 * 40)}, {"updatedAt", demoTime(-86400 * 40)}});
}

DJson groupFromBody(const DJson& body, DJson group)
{
    group["name"] = body.value("name", std::string());
    group["environment"] = body.value("environment", std::string("development"));
    group["variables"] = body.contains("variables") ? body["variables"] : DJson::array();
    group["updatedAt"] = demoTime();
    return group;
}

void routes(DemoRouter& r)
{
    seed();

    r.route("GET", "/api/compose-files", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const auto& f : files())
            list.push_back(f.file);
        return ok(list);
    });
    r.route("POST", "/api/compose-files/parse", [](const DemoCall& c) {
        const std::string content = c.body().value("content", std::string());
        if (DJson errors = yamlLineErrors(content); !errors.empty())
            return HttpResponse::json(400, DJson{{"errors", errors}});
        return ok(withVisualLimits(content, withListsAndEnvironment(content, parseYaml(content))));
    });
    r.route("POST", "/api/compose-files/render", [](const DemoCall& c) {
        return ok({{"content", renderYaml(c.body().value("services", DJson::array()))}});
    });
    r.route("POST", "/api/compose-files", [](const DemoCall& c) {
        const DJson body = c.body();
        const std::string name = body.value("name", std::string());
        if (name.empty())
            return HttpResponse::text(400, "name is required");
        if (HttpResponse refused; brokenYaml(body.value("content", std::string()), refused))
            return refused;
        ComposeFileState f;
        f.file = {{"id", demoId("cf")}, {"name", name}, {"content", body.value("content", std::string())},
            {"version", 1}, {"serviceNames", serviceNames(body.value("content", std::string()))},
            {"createdAt", demoTime()}, {"updatedAt", demoTime()}};
        saveVersion(f);
        files().append(f);
        return created(f.file);
    });
    r.route("PATCH", "/api/compose-files/{id}", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        if (!f)
            return HttpResponse::text(404, "compose file not found");
        const DJson body = c.body();
        if (HttpResponse refused; brokenYaml(body.value("content", f->file["content"].get<std::string>()), refused))
            return refused;
        f->file["name"] = body.value("name", f->file["name"].get<std::string>());
        f->file["content"] = body.value("content", f->file["content"].get<std::string>());
        f->file["serviceNames"] = serviceNames(f->file["content"].get<std::string>());
        f->file["version"] = f->file["version"].get<int>() + 1;
        f->file["updatedAt"] = demoTime();
        saveVersion(*f);
        return ok(f->file);
    });
    r.route("DELETE", "/api/compose-files/{id}", [](const DemoCall& c) {
        for (qsizetype i = 0; i < files().size(); ++i) {
            if (QString::fromStdString(files()[i].file["id"].get<std::string>()) == c.param("id")) {
                files().removeAt(i);
                return noContent();
            }
        }
        return notFound("compose file");
    });
    r.route("GET", "/api/compose-files/{id}/versions", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        if (!f)
            return HttpResponse::text(404, "compose file not found");
        DJson list = DJson::array();
        for (auto it = f->versions.crbegin(); it != f->versions.crend(); ++it)
            list.push_back(versionSummary(*it));
        return ok(list);
    });
    r.route("GET", "/api/compose-files/{id}/versions/{versionId}", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        for (const auto& v : f ? f->versions : QList<Version>())
            if (QString::fromStdString(v.id) == c.param("versionId"))
                return ok({{"id", v.id}, {"composeFileId", f->file["id"]}, {"versionNumber", v.number},
                    {"name", v.name}, {"content", v.content}, {"createdAt", v.createdAt}});
        return HttpResponse::text(404, "version not found");
    });
    r.route("POST", "/api/compose-files/{id}/versions/{versionId}/restore", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        for (const auto& v : f ? f->versions : QList<Version>()) {
            if (QString::fromStdString(v.id) != c.param("versionId"))
                continue;
            f->file["name"] = v.name;
            f->file["content"] = v.content;
            f->file["serviceNames"] = serviceNames(v.content);
            f->file["version"] = f->file["version"].get<int>() + 1;
            f->file["updatedAt"] = demoTime();
            saveVersion(*f);
            return ok(f->file);
        }
        return HttpResponse::text(404, "version not found");
    });
    r.route("POST", "/api/compose-files/{id}/git/sync", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        if (!f)
            return notFound("compose file");
        if (!f->file.contains("gitRepositoryId"))
            return fail(409, "this Compose file is not linked to a Git repository");
        f->file["gitSyncedAt"] = demoTime();
        // The repository's newest commit; a file behind it moves there once.
        const DJson git = demoGitDrift(f->file["gitRepositoryId"].get<std::string>(), 0);
        const std::string latest = git.is_object() ? git.value("latestCommit", std::string()) : std::string();
        if (latest.empty() || latest == f->file.value("gitCommit", std::string()))
            return ok({{"changed", false}, {"commit", f->file.value("gitCommit", std::string())}, {"file", f->file}});
        f->file["gitCommit"] = latest;
        f->file["content"] = f->file["content"].get<std::string>() + "# synced " + latest.substr(0, 7) + "\n";
        f->file["version"] = f->file["version"].get<int>() + 1;
        f->file["updatedAt"] = demoTime();
        saveVersion(*f);
        return ok({{"changed", true}, {"commit", latest}, {"file", f->file}});
    });

    r.route("GET", "/api/env-var-groups", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const auto& g : groups())
            list.push_back(g);
        return ok(list);
    });
    r.route("POST", "/api/env-var-groups", [](const DemoCall& c) {
        const DJson body = c.body();
        if (body.value("name", std::string()).empty())
            return HttpResponse::text(400, "name is required");
        DJson group = groupFromBody(body, {{"id", demoId("evg")}, {"createdAt", demoTime()}});
        groups().append(group);
        return created(group);
    });
    r.route("PATCH", "/api/env-var-groups/{id}", [](const DemoCall& c) {
        DJson* g = demoFindById(groups(), c.param("id"));
        if (!g)
            return HttpResponse::text(404, "group not found");
        *g = groupFromBody(c.body(), *g);
        return ok(*g);
    });
    r.route("DELETE", "/api/env-var-groups/{id}", [](const DemoCall& c) {
        for (qsizetype i = 0; i < groups().size(); ++i) {
            if (QString::fromStdString(groups()[i]["id"].get<std::string>()) == c.param("id")) {
                groups().removeAt(i);
                return noContent();
            }
        }
        return HttpResponse::text(404, "group not found");
    });
}

} // namespace
} // namespace demo_compose

// Shared with the Git and preview areas of the demo: the stored files.
DJson demoComposeFile(const QString& id)
{
    using namespace demo_compose;
    const ComposeFileState* f = findFile(id);
    return f ? f->file : DJson();
}

DJson demoAddComposeFile(const std::string& name, const std::string& content, const DJson& git)
{
    using namespace demo_compose;
    ComposeFileState f;
    f.file = {{"id", demoId("cf")}, {"name", name}, {"content", content}, {"version", 1},
        {"serviceNames", serviceNames(content)}, {"createdAt", demoTime()}, {"updatedAt", demoTime()}};
    for (const auto& [key, value] : git.items())
        f.file[key] = value;
    saveVersion(f);
    files().append(f);
    return f.file;
}

DJson demoParseCompose(const std::string& content)
{
    using namespace demo_compose;
    return parseYaml(content);
}

namespace demo_compose {
DemoArea area("compose", routes);
} // namespace demo_compose
