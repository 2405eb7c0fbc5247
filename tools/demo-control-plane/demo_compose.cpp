// Demo area: stored Compose files with their versions and Git links, the YAML
// parse and render services, and environment-variable groups.
#include "demo_registry.h"
#include "demo_yaml.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>

// The sync route reads the latestCommit field of demoGitDrift's result, and seeding stores the
// text of demoGitCommitAt as a file's gitCommit.
DJson demoGitDrift(const std::string& repositoryId, int deployedIndex);
std::string demoGitCommitAt(const std::string& repositoryId, qsizetype index);

namespace demo_compose {
namespace {

// One saved snapshot of a file, taken by saveVersion. number repeats the file's version counter at
// that moment, and gitCommit is empty for a file with no Git link.
struct Version {
    std::string id;
    int number = 1;
    std::string name;
    std::string content;
    std::string gitCommit;
    std::string createdAt;
};

// file is the JSON object that the routes return and edit in place. versions holds the snapshots
// in the order they were saved, oldest first, so the versions route walks it backwards.
struct ComposeFileState {
    DJson file;
    QList<Version> versions;
};

void seed(QList<ComposeFileState>& list);

// Seeded on first use: the deployments of another area are made from these files.
QList<ComposeFileState>& files()
{
    // The lambda runs once, on the first call from any caller. seed also fills groups(), so the
    // environment-variable groups exist only after files() has been called once.
    static QList<ComposeFileState> list = [] {
        QList<ComposeFileState> seeded;
        seed(seeded);
        return seeded;
    }();
    return list;
}

QList<DJson>& groups()
{
    // Starts empty and is filled only by seed, through the files() initializer.
    static QList<DJson> list;
    return list;
}

// Sizes use binary multiples: 1k is 1024 bytes and 1m is 1048576 bytes.
const qint64 KiB = 1024;

// A scalar of the YAML reader (text) or a JSON number, as text.
std::optional<QString> scalarText(const DJson& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // dump gives the number's JSON text, so 0.5 becomes "0.5" and 256 becomes "256".
    if (v.is_number())
        return QString::fromStdString(v.dump());
    // Objects, arrays, booleans and null have no scalar text. Callers treat that as a wrong type
    // or as an empty text.
    return std::nullopt;
}

// Bytes of a Compose size: a whole or decimal number with an optional unit b, k, m or g (also kb, mb, gb);
// -1 when it does not read as one.
qint64 bytesOf(const DJson& v)
{
    // The first group is the amount with an optional fraction, and the second is an optional unit
    // letter. A trailing b is allowed after the unit, so "512kb", "512k" and "512" all match.
    static const QRegularExpression size(
        QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*([bkmg]?)b?$"), QRegularExpression::CaseInsensitiveOption);
    const auto text = scalarText(v);
    // A value with no scalar text becomes an empty text, which the pattern refuses, so lists,
    // mappings and null give -1.
    const auto m = size.match(text.value_or(QString()).trimmed());
    if (!m.hasMatch())
        return -1;
    // With no unit letter the amount counts as bytes.
    const QChar unit = m.captured(2).toLower().isEmpty() ? QLatin1Char('b') : m.captured(2).toLower()[0];
    const qint64 scale = unit == QLatin1Char('g') ? KiB * KiB * KiB
        : unit == QLatin1Char('m')                ? KiB * KiB
        : unit == QLatin1Char('k')                ? KiB
                                                  : 1;
    // The fraction is applied before rounding: "1.5g" gives 1.5 × 1073741824 = 1610612736, and
    // "256m" gives 268435456.
    return qint64(std::llround(m.captured(1).toDouble() * double(scale)));
}

// Billionths of a CPU of a count of CPUs ("1.5"); -1 when it does not read as one.
qint64 nanoCpusOf(const DJson& v)
{
    bool ok = false;
    const double cpus = scalarText(v).value_or(QString()).trimmed().toDouble(&ok);
    return ok && cpus >= 0 ? qint64(std::llround(cpus * 1e9)) : -1;
}

// Seconds of a duration such as "30s", "1m30s" or "2h"; -1 when it does not read as one, -2 when it is not
// a whole number of seconds.
qint64 secondsOf(const DJson& v)
{
    // "ms", "us" and "ns" come before "m" and "s" in the alternation, so "500ms" is read as
    // milliseconds.
    static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d+)?)(ms|us|ns|h|m|s)"));
    const QString text = scalarText(v).value_or(QString()).trimmed();
    double seconds = 0;
    qsizetype at = 0;
    for (auto it = part.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Each part must begin where the previous one ended. Any text before or between parts, as
        // in "1m 30s", makes the whole value unreadable.
        if (m.capturedStart() != at)
            return -1;
        at = m.capturedEnd();
        const QString unit = m.captured(2);
        const double n = m.captured(1).toDouble();
        seconds += unit == QLatin1String("h") ? n * 3600
            : unit == QLatin1String("m")      ? n * 60
            : unit == QLatin1String("s")      ? n
            : unit == QLatin1String("ms")     ? n / 1e3
            : unit == QLatin1String("us")     ? n / 1e6
                                              : n / 1e9;
    }
    // A text with no parts is unreadable, as is one with text left after the last part; "30" with
    // no unit is an example. "1m30s" ends at 5 of 5 characters and sums to 90 seconds.
    if (text.isEmpty() || at != text.size())
        return -1;
    // Fractional totals are kept apart from bad input. "1500ms" is 1.5 seconds and gives -2, which
    // the healthcheck reader turns into a hidden setting instead of an error.
    return seconds == std::floor(seconds) ? qint64(seconds) : -2;
}

// A list command as one text, each word quoted when it holds a blank or a quote.
std::string commandText(const DJson& words)
{
    QStringList out;
    // A list item with no scalar text becomes an empty word and is therefore written as "".
    for (const DJson& w : words) {
        QString word = scalarText(w).value_or(QString());
        // A word is quoted when it is empty or holds whitespace, a quote or a backslash.
        // Backslashes are doubled before quotes are escaped, so the added escapes are not escaped
        // again. For example, ["sh", "-c", "echo hi"] becomes sh -c "echo hi".
        if (word.isEmpty() || word.contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\]"))))
            word = QLatin1Char('"')
                + word.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                      .replace(QLatin1Char('"'), QLatin1String("\\\""))
                + QLatin1Char('"');
        out.append(word);
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

// Reads one service into a draft of the visual editor's fields. A setting the editor has no field for is a
// warning and makes the file YAML-only; a value that is not what Compose takes is an error.
class ServiceReader {
public:
    // The three references are shared by every reader in one parse, so errors, warnings and the
    // hidden flag build up across all services of the file.
    ServiceReader(const std::string& name, DJson& errors, DJson& warnings, bool& hidden)
        : name_(name)
        , errors_(errors)
        , warnings_(warnings)
        , hidden_(hidden)
    {
    }

    // Builds the draft key by key. Keys that the draft never gets stay absent, and renderYaml
    // writes only what is present.
    DJson read(const DJson& service)
    {
        // name and image are always set, so even a refused service has a draft, with an empty
        // image.
        DJson d{{"name", name_}, {"image", ""}};
        // A null service, such as a name with nothing under it, is read as an empty mapping and
        // goes on to the image check.
        if (!service.is_object() && !service.is_null()) {
            bad("must be a mapping of settings");
            return d;
        }
        // The three limits are collected here instead of being written at once. This lets
        // deploy.resources compare with them and replace them before anything reaches the draft.
        std::optional<qint64> cpus, memory, reservation;
        const DJson settings = service.is_object() ? service : DJson::object();
        for (const auto& [key, v] : settings.items()) {
            if (key == "image" || key == "restart") {
                if (auto text = scalarText(v))
                    d[key] = text->toStdString();
                else
                    bad("\"" + key + "\" must be a text");
            } else if (key == "command") {
                if (v.is_array())
                    d["command"] = commandText(v);
                else if (auto text = scalarText(v))
                    d["command"] = text->toStdString();
                else
                    bad("\"command\" must be a text or a list");
            } else if (key == "ports" || key == "volumes") {
                texts(key, v, d);
            } else if (key == "environment") {
                environment(v, d);
            } else if (key == "cpus") {
                // A bad value records an error and leaves the optional empty, so nothing is
                // written for it.
                cpus = number(key, nanoCpusOf(v), "a number of CPUs such as 1.5");
            } else if (key == "mem_limit") {
                memory = number(key, bytesOf(v), "a size such as 256m");
            } else if (key == "mem_reservation") {
                reservation = number(key, bytesOf(v), "a size such as 256m");
            } else if (key == "deploy") {
                deploy(v, cpus, memory, reservation);
            } else if (key == "healthcheck") {
                healthcheck(v, d);
            } else {
                notShown(key);
            }
        }
        // A service needs either an image text or a build key. build itself has no field and adds
        // a warning through the else branch, as the gateway's auth service does.
        if (d["image"] == "" && !service.contains("build"))
            bad("has neither an image nor a build");
        // Zero limits are dropped, so "cpus: 0" or "mem_limit: 0" reads as no limit, and
        // renderYaml writes nothing back for it.
        for (const auto& [key, value] : {std::pair{"nanoCpus", cpus}, std::pair{"memoryLimitBytes", memory},
                 std::pair{"memoryReservationBytes", reservation}})
            if (value && *value > 0)
                d[key] = *value;
        return d;
    }

private:
    std::string name_;
    // These are references into parseYaml's locals, so a reader must not outlive the parse call
    // that built it.
    DJson& errors_;
    DJson& warnings_;
    // Set to true by any setting that raises a notShown warning and never reset, which makes the
    // whole file YAML-only.
    bool& hidden_;

    void bad(const std::string& what) { errors_.push_back("service \"" + name_ + "\" " + what); }

    void notShown(const std::string& key)
    {
        warnings_.push_back(name_ + ": \"" + key + "\" is kept in the file but not shown in the visual editor");
        hidden_ = true;
    }

    // Shared check for the readers that return -1 on bad input. healthcheck handles -2 before it
    // calls this.
    std::optional<qint64> number(const std::string& key, qint64 value, const char* expected)
    {
        if (value >= 0)
            return value;
        bad("has \"" + key + "\" that is not " + expected);
        return std::nullopt;
    }

    // ports and volumes must be lists. Scalar items are appended to the draft list in order.
    void texts(const std::string& key, const DJson& v, DJson& d)
    {
        if (!v.is_array()) {
            bad("has \"" + key + "\" that is not a list");
            return;
        }
        for (const DJson& item : v) {
            if (auto text = scalarText(item)) {
                // The draft list first appears on the first push, so an empty YAML list leaves no
                // key at all.
                d[key].push_back(text->toStdString());
            } else {
                // The long form ("target:", "published:") has no row in the visual editor.
                notShown(key);
                // Stopping at the first long-form item keeps the short items already read in the
                // draft and gives one warning for the key.
                return;
            }
        }
    }

    void environment(const DJson& v, DJson& d)
    {
        DJson env = DJson::object();
        if (v.is_object()) {
            // In the mapping form, a value with no scalar text becomes an empty text.
            for (const auto& [k, value] : v.items())
                env[k] = scalarText(value).value_or(QString()).toStdString();
        } else if (v.is_array()) {
            for (const DJson& item : v) {
                const QString entry = scalarText(item).value_or(QString());
                // The list form splits at the first '=': "A=b=c" gives key A with value b=c, and
                // "A" alone gives A with an empty value. A repeated key keeps its last value.
                env[entry.section(QLatin1Char('='), 0, 0).toStdString()]
                    = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1).toStdString() : "";
            }
        } else if (!v.is_null()) {
            bad("has \"environment\" that is neither a mapping nor a list");
            return;
        }
        // An empty or null environment leaves no key in the draft.
        if (!env.empty())
            d["environment"] = env;
    }

    // Limits under deploy.resources are the same limits as cpus, mem_limit and mem_reservation; both given
    // and different is a conflict, and the one under deploy wins. The rest of deploy is not shown.
    void deploy(
        const DJson& v, std::optional<qint64>& cpus, std::optional<qint64>& memory, std::optional<qint64>& reservation)
    {
        if (!v.is_object()) {
            bad("has \"deploy\" that is not a mapping");
            return;
        }
        for (const auto& [key, value] : v.items()) {
            // Any deploy key other than resources, or a resources that is not a mapping, only
            // gives a warning.
            if (key != "resources" || !value.is_object()) {
                notShown("deploy." + key);
                continue;
            }
            for (const auto& [kind, limits] : value.items()) {
                if ((kind != "limits" && kind != "reservations") || !limits.is_object()) {
                    notShown("deploy.resources." + kind);
                    continue;
                }
                for (const auto& [what, amount] : limits.items()) {
                    const std::string path = "deploy.resources." + kind + "." + what;
                    std::optional<qint64>* into = nullptr;
                    std::optional<qint64> read;
                    const char* alias = nullptr;
                    // Only limits.cpus, limits.memory and reservations.memory map to draft fields.
                    // reservations.cpus and anything else fall to the else branch and are hidden.
                    if (kind == "limits" && what == "cpus") {
                        into = &cpus;
                        alias = "cpus";
                        read = number(path, nanoCpusOf(amount), "a number of CPUs such as 1.5");
                    } else if (what == "memory") {
                        into = kind == "limits" ? &memory : &reservation;
                        alias = kind == "limits" ? "mem_limit" : "mem_reservation";
                        read = number(path, bytesOf(amount), "a size such as 256m");
                    } else {
                        notShown(path);
                        continue;
                    }
                    // The warning needs both values. shopWebYaml's worker has only
                    // deploy.resources.limits.memory: 512m, so its memory is simply set to
                    // 536870912.
                    if (*into && read && **into != *read)
                        warnings_.push_back(name_ + ": \"" + alias + "\" and \"" + path
                            + "\" give different values; the visual editor shows and saves the one under "
                              "\"deploy\"");
                    // A bad deploy value leaves any earlier top-level value in place, because its
                    // error is already recorded.
                    if (read)
                        *into = read;
                }
            }
        }
    }

    void healthcheck(const DJson& v, DJson& d)
    {
        if (!v.is_object()) {
            bad("has \"healthcheck\" that is not a mapping");
            return;
        }
        for (const auto& [key, value] : v.items()) {
            if (key == "test") {
                // The shell form is what the visual editor edits; the exec form has no field.
                if (auto text = scalarText(value))
                    d["healthCheckTest"] = text->toStdString();
                else if (value.is_array() && value.size() == 2 && value[0] == "CMD-SHELL" && scalarText(value[1]))
                    d["healthCheckTest"] = scalarText(value[1])->toStdString();
                else
                    notShown("healthcheck.test");
            } else if (key == "interval" || key == "timeout" || key == "start_period") {
                // -2 means a fractional duration such as 1.5s, which the editor's whole-second
                // field cannot hold. That key is hidden rather than refused, while -1 becomes an
                // error through number below.
                const qint64 seconds = secondsOf(value);
                if (seconds == -2) {
                    notShown("healthcheck." + key);
                    continue;
                }
                const auto n = number("healthcheck." + key, seconds, "a duration such as 30s");
                const char* field = key == "interval" ? "healthCheckIntervalSeconds"
                    : key == "timeout"                ? "healthCheckTimeoutSeconds"
                                                      : "healthCheckStartPeriodSeconds";
                if (n && *n > 0)
                    d[field] = *n;
            } else if (key == "retries") {
                bool ok = false;
                // A JSON number such as 3 arrives as "3" through scalarText. "3.0" or a negative
                // count is an error, and 0 is accepted but not stored.
                const qint64 n = scalarText(value).value_or(QString()).toLongLong(&ok);
                if (!ok || n < 0)
                    bad("has \"healthcheck.retries\" that is not a whole number");
                else if (n > 0)
                    d["healthCheckRetries"] = n;
            } else {
                notShown("healthcheck." + key);
            }
        }
        // The timings are kept only with a test, and renderYaml writes them only under one. The
        // gateway's proxy has interval: 30s but an exec-form test, so its 30 seconds are dropped
        // from the draft.
        if (!d.contains("healthCheckTest"))
            for (const char* key : {"healthCheckIntervalSeconds", "healthCheckTimeoutSeconds", "healthCheckRetries",
                     "healthCheckStartPeriodSeconds"})
                d.erase(key);
    }
};

// The control plane's verdict on a Compose text: YAML that does not read is refused with its line; the
// services become drafts of every field the visual editor has.
DJson parseYaml(const std::string& content)
{
    DJson errors = DJson::array();
    DJson warnings = DJson::array();
    DJson names = DJson::array();
    DJson services = DJson::array();
    bool hidden = false;
    DJson root;
    try {
        // The YAML reader throws on text it cannot read. Its message becomes the only error, and
        // every later check is skipped.
        root = demoReadYaml(content);
    } catch (const DemoYamlError& e) {
        errors.push_back(e.what());
    }
    // An empty document reads as null and passes this check, then fails the services check below.
    if (errors.empty() && !root.is_object() && !root.is_null())
        errors.push_back("the file is not a mapping of Compose settings");
    if (errors.empty()
        && (!root.is_object() || !root.contains("services") || !root["services"].is_object()
            || root["services"].empty()))
        errors.push_back("no services defined");
    if (errors.empty()) {
        // Top-level keys other than services are kept in the file but make it YAML-only.
        for (const auto& [key, value] : root.items()) {
            if (key != "services") {
                warnings.push_back("top-level \"" + key + "\" is kept in the file but not shown in the visual editor");
                hidden = true;
                continue;
            }
            for (const auto& [name, service] : value.items()) {
                names.push_back(name);
                // Each service gets a new reader, and all of them share the same error list,
                // warning list and hidden flag.
                services.push_back(ServiceReader(name, errors, warnings, hidden).read(service));
            }
        }
    }
    // A file with any error is never visual-editable, even when it has no warnings.
    const bool valid = errors.empty();
    return {{"valid", valid}, {"errors", errors}, {"serviceNames", names}, {"visualEditable", valid && !hidden},
        {"services", services}, {"warnings", warnings}};
}

// A text as a YAML value: plain when it reads back the same, else double-quoted.
std::string yamlText(const std::string& text)
{
    // safe allows a first character that is a letter, a digit or one of _./$-, followed by a
    // limited set that includes ':' and blanks. Anything else is quoted.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./$-][A-Za-z0-9_./:@$+=,()' -]*$"));
    // Texts that YAML would read as booleans, null or numbers are quoted so they come back as
    // texts. "on" or "1.25" is written quoted, while "on-failure" stays plain.
    static const QRegularExpression special(
        QStringLiteral("^(?:true|false|yes|no|on|off|null|~|[-+]?[0-9.]+(?:e[-+]?[0-9]+)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString q = QString::fromStdString(text);
    // ": " and " #" would start a mapping or a comment, and a trailing ':' or a leading "- " would
    // change the structure. A text such as name:1.2, with no blank after the colon, stays plain.
    if (safe.match(q).hasMatch() && !special.match(q).hasMatch() && !q.contains(QLatin1String(": "))
        && !q.contains(QLatin1String(" #")) && !q.endsWith(QLatin1Char(' ')) && !q.endsWith(QLatin1Char(':'))
        && q != QLatin1String("-") && !q.startsWith(QLatin1String("- ")))
        return text;
    return DJson(text).dump(); // a JSON string is a double-quoted YAML text
}

// Picks the largest binary unit that divides the size exactly: 268435456 gives 256m, 2048 gives
// 2k, and 1536 gives 1536b. bytesOf reads each result back to the same number.
std::string sizeText(qint64 bytes)
{
    for (const auto& [unit, scale] : {std::pair{'g', KiB * KiB * KiB}, std::pair{'m', KiB * KiB}, std::pair{'k', KiB}})
        if (bytes % scale == 0)
            return std::to_string(bytes / scale) + unit;
    return std::to_string(bytes) + "b";
}

// The services as Compose YAML, every field of the drafts included.
std::string renderYaml(const DJson& services)
{
    // The output keeps only draft fields, in a fixed order. Comments and settings that the reader
    // hid are not written, which is why a file with visualEditable false is edited as YAML.
    std::string out = "services:\n";
    // A missing or non-numeric field counts as 0, and each numeric block below is written only for
    // a positive value.
    const auto number = [](const DJson& s, const char* key) {
        const auto it = s.find(key);
        return it != s.end() && it->is_number() ? it->get<qint64>() : qint64(0);
    };
    for (const auto& s : services) {
        // A draft without a name is written under the key service.
        out += "  " + yamlText(s.value("name", std::string("service"))) + ":\n";
        // image is written for every draft, even when it is empty.
        out += "    image: " + yamlText(s.value("image", std::string())) + "\n";
        // command is written as one scalar, because the reader already joined a list command with
        // commandText.
        if (s.contains("command"))
            out += "    command: " + yamlText(s["command"].get<std::string>()) + "\n";
        if (s.contains("restart"))
            out += "    restart: " + yamlText(s["restart"].get<std::string>()) + "\n";
        for (const char* list : {"ports", "volumes"}) {
            if (!s.contains(list))
                continue;
            out += std::string("    ") + list + ":\n";
            for (const auto& item : s[list])
                out += "      - " + DJson(item.get<std::string>()).dump() + "\n";
        }
        if (s.contains("environment")) {
            out += "    environment:\n";
            for (const auto& [key, value] : s["environment"].items())
                out += "      " + yamlText(key) + ": " + DJson(value.get<std::string>()).dump() + "\n";
        }
        if (const qint64 nano = number(s, "nanoCpus"); nano > 0)
            out += "    cpus: " + QString::number(double(nano) / 1e9, 'g', 12).toStdString() + "\n";
        if (const qint64 bytes = number(s, "memoryLimitBytes"); bytes > 0)
            out += "    mem_limit: " + sizeText(bytes) + "\n";
        if (const qint64 bytes = number(s, "memoryReservationBytes"); bytes > 0)
            out += "    mem_reservation: " + sizeText(bytes) + "\n";
        if (s.contains("healthCheckTest")) {
            // The test is always written in the CMD-SHELL list form, which the reader maps back to
            // the same healthCheckTest.
            out += "    healthcheck:\n      test: [\"CMD-SHELL\", "
                + DJson(s["healthCheckTest"].get<std::string>()).dump() + "]\n";
            for (const auto& [key, field] :
                {std::pair{"interval", "healthCheckIntervalSeconds"}, std::pair{"timeout", "healthCheckTimeoutSeconds"},
                    std::pair{"start_period", "healthCheckStartPeriodSeconds"}})
                if (const qint64 seconds = number(s, field); seconds > 0)
                    out += std::string("      ") + key + ": " + std::to_string(seconds) + "s\n";
            if (const qint64 retries = number(s, "healthCheckRetries"); retries > 0)
                out += "      retries: " + std::to_string(retries) + "\n";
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
    // The 422 body lists every error from the parse, such as the YAML reader's message or "no
    // services defined".
    refused = HttpResponse::json(422, {{"error", "invalid Compose file"}, {"errors", parsed["errors"]}});
    return true;
}

DJson serviceNames(const std::string& content)
{
    // Names follow the parse's service order. The list is empty when the YAML does not read or has
    // no services.
    return parseYaml(content)["serviceNames"];
}

ComposeFileState* findFile(const QString& id)
{
    // Compares the stored id with the path text. The pointer refers into files() and must not be
    // kept across an append to that list or a removal from it.
    return demoFind(files(), [&id](ComposeFileState& f) { return f.file["id"] == id.toStdString(); });
}

DJson versionSummary(const Version& v)
{
    // The summary leaves out the content, which only the single-version route returns.
    return {{"id", v.id}, {"versionNumber", v.number}, {"name", v.name}, {"gitCommit", v.gitCommit},
        {"createdAt", v.createdAt}};
}

// Saves the file's current state as a new version.
void saveVersion(ComposeFileState& f)
{
    // Must run after version, content and updatedAt are updated, because the snapshot copies them
    // as they stand. Every route here that raises version calls it last.
    const int number = f.file["version"].get<int>();
    // A file without gitCommit gets an empty commit in the version.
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
// Reads as fully visual-editable, since every key it uses has a draft field.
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
// The volumes entries are short-form texts, so they fill the draft's volumes list.
const char* const docsYaml = "services:\n"
                             "  docs:\n"
                             "    image: nginx:1.25\n"
                             "    ports:\n"
                             "      - \"8088:80\"\n"
                             "    volumes:\n"
                             "      - ./site:/usr/share/nginx/html:ro\n";

// The shop's storefront stack: its production and staging deployments run it.
const char* const shopWebYaml = "services:\n"
                                "  web:\n"
                                "    image: ghcr.io/acme/shop-web:1.4.2\n"
                                "    ports:\n"
                                "      - \"8082:8080\"\n"
                                "    cpus: 0.5\n"
                                "    mem_limit: 256m\n"
                                "  worker:\n"
                                "    image: ghcr.io/acme/shop-worker:1.4.2\n"
                                "    command: node worker.js\n"
                                "    deploy:\n"
                                "      resources:\n"
                                "        limits:\n"
                                "          memory: 512m\n"
                                "  db:\n"
                                "    image: postgres:16\n"
                                "    restart: always\n";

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

// Builds a seeded file dated the given number of days ago and merges the Git link fields over it.
// The first version is saved last, so it records those fields.
void addFile(QList<ComposeFileState>& list, const std::string& id, const std::string& name, const std::string& content,
    int days, DJson git)
{
    ComposeFileState f;
    // serviceNames is computed from the content at creation and recomputed by every route that
    // changes the content.
    f.file = {{"id", id}, {"name", name}, {"content", content}, {"version", 1}, {"serviceNames", serviceNames(content)},
        {"createdAt", demoTime(-86400 * days)}, {"updatedAt", demoTime(-86400 * days)}};
    for (auto& [key, value] : git.items())
        f.file[key] = value;
    saveVersion(f);
    list.append(std::move(f));
}

void seed(QList<ComposeFileState>& list)
{
    // The Git-linked files came from their repositories' commits: shop is one commit behind its branch.
    addFile(list, "cf-shop", "shop", shopYaml, 30,
        {{"gitRepositoryId", "repo-shop"}, {"gitRef", "main"}, {"gitPath", "deploy/docker-compose.yml"},
            {"gitCommit", demoGitCommitAt("repo-shop", 1)}, {"gitSyncedAt", demoTime(-3600 * 25)}});
    // A file without a Git link gets an empty git object, so no git keys are added.
    addFile(list, "cf-blog", "blog", blogYaml, 60, DJson::object());
    addFile(list, "cf-monitoring", "monitoring", monitoringYaml, 12,
        {{"gitRepositoryId", "repo-monitoring"}, {"gitRef", "main"}, {"gitPath", "docker-compose.yml"},
            {"gitCommit", demoGitCommitAt("repo-monitoring", 0)}, {"gitSyncedAt", demoTime(-3600 * 5)}});
    addFile(list, "cf-gateway", "gateway", gatewayYaml, 8, DJson::object());
    addFile(list, "cf-billing", "billing", billingYaml, 40, DJson::object());
    addFile(list, "cf-analytics", "analytics", analyticsYaml, 10,
        {{"gitRepositoryId", "repo-analytics"}, {"gitRef", "main"}, {"gitPath", "docker-compose.yml"},
            {"gitCommit", demoGitCommitAt("repo-analytics", 0)}, {"gitSyncedAt", demoTime(-3600 * 5)}});
    addFile(list, "cf-docs", "docs-site", docsYaml, 20,
        {{"gitRepositoryId", "repo-docs"}, {"gitRef", "trunk"}, {"gitPath", "compose.yaml"},
            {"gitCommit", demoGitCommitAt("repo-docs", 0)}, {"gitSyncedAt", demoTime(-3600 * 5)}});
    // shop-web uses the same repository and commit as shop, at a different path.
    addFile(list, "cf-shop-web", "shop-web", shopWebYaml, 30,
        {{"gitRepositoryId", "repo-shop"}, {"gitRef", "main"}, {"gitPath", "deploy/web/compose.yaml"},
            {"gitCommit", demoGitCommitAt("repo-shop", 1)}, {"gitSyncedAt", demoTime(-3600 * 25)}});
    // A few edits on the shop and blog files, so the version history has content.
    for (auto* f : {&list[0], &list[1]}) {
        // Each edit appends a comment line, raises the version and dates it 5 days ago, then 3
        // days ago. Shop and blog end at version 3 with three saved versions.
        for (int i = 0; i < 2; ++i) {
            std::string content = f->file["content"].get<std::string>();
            content += "# tuned " + std::to_string(i + 1) + "\n";
            f->file["content"] = content;
            f->file["version"] = f->file["version"].get<int>() + 1;
            f->file["updatedAt"] = demoTime(-86400 * (5 - 2 * i));
            saveVersion(*f);
        }
    }

    // Builds one variable entry. The secret ones are seeded with an empty default.
    const auto variable = [](const char* key, const char* label, const char* def, bool secret) {
        return DJson{{"key", key}, {"label", label}, {"default", def}, {"secret", secret}};
    };
    // Groups are seeded here because seed runs only once, from the files() initializer.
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

// Replaces name, environment and variables from the body and stamps updatedAt, keeping id and
// createdAt from the group passed in. A field missing from the body is reset to its default rather
// than kept; environment defaults to development.
DJson groupFromBody(const DJson& body, DJson group)
{
    group["name"] = body.value("name", std::string());
    group["environment"] = body.value("environment", std::string("development"));
    // variables is stored as sent, with no check of its shape.
    group["variables"] = body.contains("variables") ? body["variables"] : DJson::array();
    group["updatedAt"] = demoTime();
    return group;
}

void routes(DemoRouter& r)
{
    // Runs the seed now, which also fills groups(), before any request is handled.
    files();

    r.route("GET", "/api/compose-files", [](const DemoCall&) {
        DJson list = DJson::array();
        for (const auto& f : files())
            list.push_back(f.file);
        return ok(list);
    });
    // Parsing never changes stored files. A body without content is parsed as an empty text and
    // reports no services defined.
    r.route("POST", "/api/compose-files/parse",
        [](const DemoCall& c) { return ok(parseYaml(c.body().value("content", std::string()))); });
    r.route("POST", "/api/compose-files/render", [](const DemoCall& c) {
        // Renders whatever drafts are sent. A missing services list gives only the services: line.
        return ok({{"content", renderYaml(c.body().value("services", DJson::array()))}});
    });
    r.route("POST", "/api/compose-files", [](const DemoCall& c) {
        const DJson body = c.body();
        const std::string name = body.value("name", std::string());
        // name is checked before content, so a request missing both gets the 400.
        if (name.empty())
            return HttpResponse::text(400, "name is required");
        // The content is validated before anything is stored. Warnings never refuse a file.
        if (HttpResponse refused; brokenYaml(body.value("content", std::string()), refused))
            return refused;
        ComposeFileState f;
        // Unlike a seeded file, a file created here has no Git link fields.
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
        // The merged content is what gets validated: the body's content, or else the stored one. A
        // change to the name alone is therefore checked against the stored text.
        if (HttpResponse refused; brokenYaml(body.value("content", f->file["content"].get<std::string>()), refused))
            return refused;
        f->file["name"] = body.value("name", f->file["name"].get<std::string>());
        f->file["content"] = body.value("content", f->file["content"].get<std::string>());
        f->file["serviceNames"] = serviceNames(f->file["content"].get<std::string>());
        // Every successful PATCH makes a new version, even when neither name nor content changed.
        f->file["version"] = f->file["version"].get<int>() + 1;
        f->file["updatedAt"] = demoTime();
        saveVersion(*f);
        return ok(f->file);
    });
    r.route("DELETE", "/api/compose-files/{id}", [](const DemoCall& c) {
        // Removing the file drops all of its versions with it.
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
        // Lists newest first, because versions are stored oldest first.
        for (auto it = f->versions.crbegin(); it != f->versions.crend(); ++it)
            list.push_back(versionSummary(*it));
        return ok(list);
    });
    r.route("GET", "/api/compose-files/{id}/versions/{versionId}", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        // For a missing file the loop walks an empty list, so it gives the same 404 as a missing
        // version.
        for (const auto& v : f ? f->versions : QList<Version>())
            if (QString::fromStdString(v.id) == c.param("versionId"))
                return ok({{"id", v.id}, {"composeFileId", f->file["id"]}, {"versionNumber", v.number},
                    {"name", v.name}, {"content", v.content}, {"createdAt", v.createdAt}});
        return HttpResponse::text(404, "version not found");
    });
    r.route("POST", "/api/compose-files/{id}/versions/{versionId}/restore", [](const DemoCall& c) {
        ComposeFileState* f = findFile(c.param("id"));
        // The ternary yields a copy of the versions list, so the append in saveVersion below does
        // not touch the list being walked.
        for (const auto& v : f ? f->versions : QList<Version>()) {
            if (QString::fromStdString(v.id) != c.param("versionId"))
                continue;
            // Restore copies the old name and content into a new version with the next number
            // instead of rewinding. gitCommit keeps its current value.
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
        // Returns 409 when the file has no gitRepositoryId.
        if (!f->file.contains("gitRepositoryId"))
            return fail(409, "this Compose file is not linked to a Git repository");
        // The sync time is stamped even when nothing else changes.
        f->file["gitSyncedAt"] = demoTime();
        // The repository's newest commit; a file behind it moves there once.
        const DJson git = demoGitDrift(f->file["gitRepositoryId"].get<std::string>(), 0);
        const std::string latest = git.is_object() ? git.value("latestCommit", std::string()) : std::string();
        // An empty latestCommit, or one equal to the stored commit, reports changed false and
        // leaves the content and version as they are.
        if (latest.empty() || latest == f->file.value("gitCommit", std::string()))
            return ok({{"changed", false}, {"commit", f->file.value("gitCommit", std::string())}, {"file", f->file}});
        f->file["gitCommit"] = latest;
        // Appends a comment line with the first seven characters of the commit, so the content
        // differs from the previous version. A second sync finds the commits equal and changes
        // nothing.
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
        // The new group starts with its id and createdAt and takes everything else from the body.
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
    // Returns a copy of the stored JSON, or a null value when the id is unknown.
    const ComposeFileState* f = findFile(id);
    return f ? f->file : DJson();
}

// Builds the same record as the POST route, but checks neither the name nor the content. The git
// fields are merged in before the first version is saved.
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
// A namespace-scope object, built during static initialization with the area name and routes.
// routes seeds the files when it runs.
DemoArea area("compose", routes);
} // namespace demo_compose
