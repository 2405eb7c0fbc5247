/*
 * Turns raw JSON values into the text the pages display, and builds the request bodies the
 * Kubernetes and Helm pages send. plainText walks a value recursively and hands reals to realText.
 * realText rewrites the shortest round-trip digits from std::to_chars into plain or exponent
 * notation. Each k8s builder copies its QString arguments into std::string and assembles one
 * object from a braced list, so the keys are exactly those the header lists.
 */
#include "models/kubernetes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A real as its shortest round-trip digits, written the way the pages have
// always shown them: plain notation from 1e-6 up to below 1e21 (with ".0" when
// whole), exponent notation outside ("1e+21", "1.5e-7").
QString realText(double d)
{
    // NaN, the infinities and zeros are answered before to_chars because the digit rewriting below
    // assumes a finite nonzero magnitude; zero keeps its sign, so -0.0 prints as "-0.0".
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    // Only the magnitude is formatted and the sign is added at the end; with no precision given,
    // to_chars emits the shortest digits that read back to the same double, e.g. 123.45 gives
    // "1.2345e+02".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);
    // "d.ddddde±xx" -> digits and decimal exponent
    const auto ePos = sci.find('e');
    std::string digits = sci.substr(0, ePos);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    // std::stoi accepts the leading sign, so "+02" gives 2 and "-07" gives -7.
    const int exp10 = std::stoi(sci.substr(ePos + 1));
    const int k = int(digits.size());
    // For 123.45: digits "12345", k = 5, exp10 = 2, n = 3.
    const int n = exp10 + 1; // position of the decimal point after the first n digits

    std::string out;
    // Whole numbers: 2.0 has digits "2" and n = 1, giving "2" plus no zeros plus ".0"; 1.5e20 pads
    // "15" with 19 zeros.
    if (k <= n && n <= 21) {
        out = digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        // The decimal point falls inside the digits: 123.45 splits after n = 3 into "123" and
        // "45".
        out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // Values below 1 down to 1e-6: 0.5 has n = 0, giving "0.5"; 1e-6 has n = -5, giving
        // "0.000001".
        out = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        // All other values: 1.5e-7 has n = -6 and e = -7, giving "1.5e-7"; 1e21 has k = 1, so it
        // gets no point and reads "1e+21".
        const int e = n - 1;
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += e < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(e));
    }
    if (d < 0)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

} // namespace

QString plainText(const Json& value)
{
    // Containers recurse through this same function, so nested values follow the same rules.
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QStringLiteral("null");
    case Json::value_t::string:
        // Strings come out unquoted and unescaped, unlike dump().
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::object: {
        QStringList entries;
        for (const auto& [key, item] : value.items())
            entries.append(QString::fromStdString(key) + QStringLiteral(": ") + plainText(item));
        // Keys are written bare, without quotes: {"a":1,"b":[true]} becomes "{a: 1, b: [true]}".
        return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::array: {
        QStringList items;
        for (const auto& item : value)
            items.append(plainText(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Binary values break out to the dump() fallback below.
    case Json::value_t::binary:
        break;
    }
    return QString::fromStdString(value.dump());
}

QString plainText(const Json& object, const char* key)
{
    // A non-object, a missing key and a present null all print "null", so the text alone cannot
    // tell them apart.
    if (!object.is_object())
        return QStringLiteral("null");
    const auto it = object.find(key);
    return it == object.end() ? QStringLiteral("null") : plainText(*it);
}

namespace k8s {

Json clusterConnection(const QString& name, const QString& kubeconfig)
{
    return Json{{"name", name.toStdString()}, {"kubeconfig", kubeconfig.toStdString()}};
}

Json localCluster(const QString& name)
{
    return Json{{"name", name.toStdString()}};
}

Json workloadRequest(const QString& ns, const QString& name, const QString& image, const QString& cpu,
    const QString& memory, qint64 replicas, qint64 gpuCount, const QString& gpuResource)
{
    return Json{{"namespace", ns.toStdString()}, {"name", name.toStdString()}, {"image", image.toStdString()},
        {"cpu", cpu.toStdString()}, {"memory", memory.toStdString()}, {"replicas", replicas}, {"gpuCount", gpuCount},
        {"gpuResource", gpuResource.toStdString()}};
}

Json rollback(qint64 revision)
{
    return Json{{"revision", revision}};
}

Json modelServiceRequest(const QString& ns, const QString& name, const QString& model, const QString& cpu,
    const QString& memory, qint64 storageGi, const QString& gpuResource, qint64 gpuCount)
{
    return Json{{"namespace", ns.toStdString()}, {"name", name.toStdString()}, {"model", model.toStdString()},
        {"cpu", cpu.toStdString()}, {"memory", memory.toStdString()}, {"storageGi", storageGi},
        {"gpuResource", gpuResource.toStdString()}, {"gpuCount", gpuCount}};
}

Json chartRequest(const QString& ns, const QString& name, const QByteArray& chart, const Json& values)
{
    // The chart bytes travel as base64 text inside the JSON body, while values is embedded as
    // given.
    return Json{{"namespace", ns.toStdString()}, {"name", name.toStdString()},
        {"chartBase64", chart.toBase64().toStdString()}, {"values", values}};
}

} // namespace k8s
