/*
 * Checks the JSON record readers (jr), writers (jw) and display formatters against fixed replies.
 * Each `_data` slot fills rows that its matching slot reads with QFETCH. Sample puts every reader
 * kind in one record, so memberKinds can map each reader's refusal to an Outcome by the type of
 * exception thrown. initTestCase pins the process time zone before any row runs, because the
 * instant rows compare local-time text and depend on that fixed offset.
 */
#include "models/compose.h"
#include "models/container.h"
#include "models/formatters.h"
#include "models/image.h"
#include "models/json_read.h"
#include "models/network_volume.h"

#include <ctime>

#include "test_main.h"
#include <QtTest>

namespace tst_records_and_formatters {

namespace {

// Nested record for the optional-record and list readers. Its name is required, so an empty object
// or a non-text name makes the whole enclosing read fail.
struct Inner {
    QString name;
    static Inner fromJson(const Json& o) { return {jr::reqText(o, "name")}; }
};

// One record with a member of every kind.
struct Sample {
    QString id;
    QString state;
    std::optional<QString> note;
    bool enabled = false;
    double percent = 0;
    qint64 bytes = 0;
    qint64 count = 0;
    std::optional<Instant> seen;
    std::optional<Inner> inner;
    QList<Inner> items;
    QStringList tags;
    OrderedTextMap labels;

    // Reads every member from one aggregate initializer. The memberKinds rows show how each reader
    // behaves: a missing id throws, and state falls back to "unknown" even when it is null. count
    // refuses 12.0 while bytes truncates 12.9 to 12. A badly formed seen text throws a parse error
    // rather than a type error.
    static Sample fromJson(const Json& o)
    {
        return {jr::reqText(o, "id"), jr::text(o, "state", "unknown"), jr::optText(o, "note"),
            jr::boolean(o, "enabled"), jr::number(o, "percent"), jr::integer(o, "bytes"), jr::strictInt(o, "count"),
            jr::optInstant(o, "seen"), jr::optRecord<Inner>(o, "inner"), jr::list<Inner>(o, "items"),
            jr::texts(o, "tags"), jr::textMap(o, "labels")};
    }
};

// Classifies a read by the type of exception it throws. Json::type_error covers wrong or missing
// members. Json::parse_error covers malformed text, including an instant text that is not a
// timestamp.
enum class Outcome { Ok, TypeError, FormatError };

} // namespace

namespace {
// Wraps JSON text as a QByteArray, so dumped output is compared as Qt bytes.
QByteArray json(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// Reads the one text map of a record from a reply object.
using MapOf = std::function<OrderedTextMap(const Json&)>;
} // namespace
} // namespace tst_records_and_formatters

// Registers the reader function type so it can be a QTest column and be fetched with QFETCH. The
// macro must stand outside every namespace, which is why the namespace is closed and reopened
// around it.
Q_DECLARE_METATYPE(tst_records_and_formatters::MapOf)

namespace tst_records_and_formatters {

class TestRecordsAndFormatters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Local time is three hours ahead of UTC all year, so the local forms below are fixed.
        qputenv("TZ", "<+03>-3");
        // tzset makes the C runtime reread TZ now, so later local conversions in this process use
        // it. In the POSIX form <+03>-3 the sign is inverted: -3 means three hours east of UTC,
        // with no daylight rule.
        tzset();
    }

    // Texts of the control plane, the local time the screens print, and the UTC text written back.
    void instants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("written");
        // Precision rules across these rows: a fraction that is a whole number of milliseconds
        // prints three digits, and any finer fraction prints six. Digits past the microsecond are
        // cut, never rounded, so .9999999 at 23:59:59 stays in 2024 instead of rolling into the
        // next year.
        QTest::newRow("no fraction") << "2024-05-01T12:00:00Z"
                                     << "2024-05-01 15:00:00.000"
                                     << "2024-05-01T12:00:00.000Z";
        QTest::newRow(".5") << "2024-05-01T12:00:00.5Z"
                            << "2024-05-01 15:00:00.500"
                            << "2024-05-01T12:00:00.500Z";
        QTest::newRow(".123") << "2024-05-01T12:00:00.123Z"
                              << "2024-05-01 15:00:00.123"
                              << "2024-05-01T12:00:00.123Z";
        QTest::newRow(".123456") << "2024-05-01T12:00:00.123456Z"
                                 << "2024-05-01 15:00:00.123456"
                                 << "2024-05-01T12:00:00.123456Z";
        QTest::newRow("microseconds below a millisecond") << "2024-05-01T12:00:00.000250Z"
                                                          << "2024-05-01 15:00:00.000250"
                                                          << "2024-05-01T12:00:00.000250Z";
        QTest::newRow(".9996 at the end of a minute") << "2025-03-01T20:59:59.9996Z"
                                                      << "2025-03-01 23:59:59.999600"
                                                      << "2025-03-01T20:59:59.999600Z";
        QTest::newRow(".9999999 at the end of a year") << "2024-12-31T23:59:59.9999999Z"
                                                       << "2025-01-01 02:59:59.999999"
                                                       << "2024-12-31T23:59:59.999999Z";
        // Without a zone the text is local time, so 23:59:59 at +03 is written back as 20:59:59Z.
        QTest::newRow("no zone is local") << "2024-12-31T23:59:59.9999999"
                                          << "2024-12-31 23:59:59.999999"
                                          << "2024-12-31T20:59:59.999999Z";
        QTest::newRow("no zone, no fraction") << "2024-05-01T12:00:00"
                                              << "2024-05-01 12:00:00.000"
                                              << "2024-05-01T09:00:00.000Z";
        // An explicit offset is honoured: 12:00 at +02:00 is 10:00 UTC and 13:00 in the fixed +03
        // local zone.
        QTest::newRow("+02:00") << "2024-05-01T12:00:00.123456+02:00"
                                << "2024-05-01 13:00:00.123456"
                                << "2024-05-01T10:00:00.123456Z";
        QTest::newRow("+02:00 at the end of a minute") << "2025-03-01T20:59:59.9996+02:00"
                                                       << "2025-03-01 21:59:59.999600"
                                                       << "2025-03-01T18:59:59.999600Z";
    }
    void instants()
    {
        QFETCH(QString, text);
        QFETCH(QString, local);
        QFETCH(QString, written);
        // The text goes in as a JSON string value, as it would arrive in a reply.
        const Instant t = jr::parseInstant(Json(text.toStdString()));
        QCOMPARE(formatExactTimestamp(t), local);
        QCOMPARE(QString::fromStdString(jw::instant(t)), written);
        // Written and read back, the instant is the same to the microsecond.
        const Instant back = jr::parseInstant(Json(jw::instant(t)));
        QVERIFY(back == t);
        QCOMPARE(back.toMicrosecondsSinceEpoch(), t.toMicrosecondsSinceEpoch());
        // The minute-wide form cuts too: it never shows the next minute.
        QCOMPARE(formatTimestamp(t), local.left(16));
    }

    void instantComparisons()
    {
        const QDateTime second(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        // oneMicro is one microsecond after the whole second. sameInOtherZone is the same moment
        // shown at +02:00, so equality compares the instant, not the zone.
        const Instant plain(second), oneMicro(second, 1), sameInOtherZone(second.toOffsetFromUtc(7200), 1);
        QVERIFY(plain < oneMicro && oneMicro > plain && plain != oneMicro);
        QVERIFY(oneMicro == sameInOtherZone);
        // An Instant compares directly with a QDateTime, which stops at the millisecond. plain
        // equals it, and oneMicro lies after it.
        QVERIFY(plain == second && oneMicro != second && second < oneMicro);
        QCOMPARE(oneMicro.toLocalTime().microsecond(), 1);
        // microsecondsTo is signed: going from oneMicro back to plain gives -1.
        QCOMPARE(oneMicro.microsecondsTo(plain), -1);
        // Before the epoch the microseconds still count forward from the millisecond.
        const Instant early = Instant::fromMicrosecondsSinceEpoch(-1, Qt::UTC);
        // -1 µs floors to millisecond -1 (that is, -1000 µs) plus 999 µs, so the microsecond part
        // is never negative.
        QCOMPARE(early.toMSecsSinceEpoch(), -1);
        QCOMPARE(early.microsecond(), 999);
        QCOMPARE(early.toMicrosecondsSinceEpoch(), -1);
    }

    void textMapsKeepTheirOrder()
    {
        // The keys are out of alphabetical order on purpose, so a sorted map would fail these
        // checks.
        const Json o = Json::parse(R"({"labels":{"zeta":"1","alpha":"2","mid":"3"}})");
        OrderedTextMap labels = jr::textMap(o, "labels");
        QCOMPARE(labels.keys(), QStringList({"zeta", "alpha", "mid"}));
        QCOMPARE(labels.values(), QStringList({"1", "2", "3"}));
        QStringList walked;
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            walked << it.key() + "=" + *it;
        QCOMPARE(walked, QStringList({"zeta=1", "alpha=2", "mid=3"}));
        // Writing back emits the pairs in the same order, compared as exact dumped bytes.
        QCOMPARE(json(jw::textMap(labels).dump()), json(R"({"zeta":"1","alpha":"2","mid":"3"})"));
        // Replacing a value keeps its place; a new key goes last.
        labels.insert("alpha", "20");
        labels.insert("beta", "4");
        QCOMPARE(labels.keys(), QStringList({"zeta", "alpha", "mid", "beta"}));
        QCOMPARE(labels.value("alpha"), QStringLiteral("20"));
        QCOMPARE(labels.value("none", "-"), QStringLiteral("-"));
        QVERIFY(labels.contains("mid") && !labels.contains("MID"));
        // Equal means the same pairs in the same order.
        QVERIFY((OrderedTextMap{{"a", "1"}, {"b", "2"}} != OrderedTextMap{{"b", "2"}, {"a", "1"}}));
    }

    void recordMapsKeepTheReplyOrder_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<MapOf>("read");
        QTest::newRow("container labels")
            << QByteArray("labels") << MapOf([](const Json& o) { return ContainerDetail::fromJson(o).labels; });
        QTest::newRow("image labels") << QByteArray("labels")
                                      << MapOf([](const Json& o) { return ImageDetail::fromJson(o).labels; });
        QTest::newRow("volume labels") << QByteArray("labels")
                                       << MapOf([](const Json& o) { return VolumeSummary::fromJson(o).labels; });
        QTest::newRow("service environment") << QByteArray(
            "environment") << MapOf([](const Json& o) { return ComposeServiceDraft::fromJson(o).environment; });
    }
    void recordMapsKeepTheReplyOrder()
    {
        QFETCH(QByteArray, key);
        QFETCH(MapOf, read);
        // Alpha and alpha differ only in case. Both are kept as separate keys, in reply order.
        const Json pairs = Json::parse(R"({"zeta":"z","Alpha":"A","mid":"m","alpha":"a"})");
        Json reply = {{"containerId", "c1"}, {"name", "web"}};
        // The same reply object serves every row; only the member named by key carries the pairs.
        reply[key.toStdString()] = pairs;
        const OrderedTextMap map = read(reply);
        QCOMPARE(map.keys(), QStringList({"zeta", "Alpha", "mid", "alpha"}));
        // Comparing the dumps byte for byte checks order as well as content.
        QCOMPARE(json(jw::textMap(map).dump()), json(pairs.dump()));
    }

    void memberKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("minimal") << QByteArray(R"({"id":"a"})") << Outcome::Ok;
        QTest::newRow("missing required") << QByteArray(R"({"state":"x"})") << Outcome::TypeError;
        QTest::newRow("null default") << QByteArray(R"({"id":"a","state":null})") << Outcome::Ok;
        QTest::newRow("number for text") << QByteArray(R"({"id":"a","state":3})") << Outcome::TypeError;
        QTest::newRow("text true not boolean") << QByteArray(R"({"id":"a","enabled":"true"})") << Outcome::TypeError;
        QTest::newRow("strict 12.0") << QByteArray(R"({"id":"a","count":12.0})") << Outcome::TypeError;
        QTest::newRow("truncated 12.9") << QByteArray(R"({"id":"a","bytes":12.9})") << Outcome::Ok;
        QTest::newRow("null instant") << QByteArray(R"({"id":"a","seen":null})") << Outcome::Ok;
        QTest::newRow("bad instant") << QByteArray(R"({"id":"a","seen":"yesterday"})") << Outcome::FormatError;
        QTest::newRow("bad nested") << QByteArray(R"({"id":"a","inner":{"name":1}})") << Outcome::TypeError;
        QTest::newRow("one bad element") << QByteArray(R"({"id":"a","items":[{"name":"x"},{}]})") << Outcome::TypeError;
        QTest::newRow("non-text tag") << QByteArray(R"({"id":"a","tags":["x",1]})") << Outcome::TypeError;
        QTest::newRow("non-text label") << QByteArray(R"({"id":"a","labels":{"k":true}})") << Outcome::TypeError;
        QTest::newRow("not an object") << QByteArray(R"(["id"])") << Outcome::TypeError;
    }
    void memberKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(Outcome, outcome);
        Outcome got = Outcome::Ok;
        try {
            // A top-level array goes through jr::object and Sample::fromJson, and the
            // not-an-object row expects a type error from that path.
            Sample::fromJson(jr::object(Json::parse(json.toStdString())));
        } catch (const Json::type_error&) {
            got = Outcome::TypeError;
        } catch (const Json::parse_error&) {
            got = Outcome::FormatError;
        }
        QCOMPARE(got, outcome);
    }

    // An unsigned value above the largest signed one would wrap to a negative size: both integer
    // kinds refuse it as out of range; every value up to the signed maximum is kept.
    void largeIntegers_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("kept");
        QTest::newRow("zero") << QByteArray("0") << true;
        QTest::newRow("2^63-1") << QByteArray("9223372036854775807") << true;
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << true;
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false;
        QTest::newRow("2^64-1") << QByteArray("18446744073709551615") << false;
        QTest::newRow("1e19 as a fraction") << QByteArray("1e19") << false;
    }
    void largeIntegers()
    {
        QFETCH(QByteArray, number);
        QFETCH(bool, kept);
        // The number is spliced in as raw JSON text, so it reaches the reader exactly as written,
        // unsigned and exponent forms included.
        const Json o = Json::parse(("{\"n\":" + number + "}").toStdString());
        // Turns a reader's type_error into an empty result, so both integer kinds are checked
        // against the same rows. Any other exception fails the test.
        const auto read = [&](auto reader) -> std::optional<qint64> {
            try {
                return reader(o, "n");
            } catch (const Json::type_error&) {
                return std::nullopt;
            }
        };
        // reqInteger also accepts fractions, but 1e19 is above 2^63-1 (about 9.22e18), so it is
        // refused as out of range.
        const std::optional<qint64> truncated = read([](const Json& j, const char* k) { return jr::reqInteger(j, k); });
        QCOMPARE(truncated.has_value(), kept);
        // Kept values must match the text exactly; the -2^63 and 2^63-1 rows show the full signed
        // range survives.
        if (kept)
            QCOMPARE(*truncated, number.toLongLong());
        // The strict kind takes only integers, so a fraction is refused there anyway.
        const std::optional<qint64> strict = read([](const Json& j, const char* k) { return jr::reqStrictInt(j, k); });
        QCOMPARE(strict.has_value(), kept);
    }

    void memberValues()
    {
        // state is null, so it takes the default. bytes 12.9 truncates to 12. percent 150 is kept,
        // not capped at 100.
        const auto s = Sample::fromJson(
            Json::parse(R"({"id":"a","state":null,"bytes":12.9,"percent":150,"seen":"2024-05-01T12:00:00.250Z",)"
                        R"("items":[{"name":"x"},{"name":"y"}],"tags":["t"],"labels":{"k":"v"}})"));
        QCOMPARE(s.state, QStringLiteral("unknown"));
        QCOMPARE(s.bytes, 12);
        QCOMPARE(s.percent, 150.0);
        QVERIFY(!s.note);
        // The .250 fraction becomes 250 milliseconds in UTC.
        QCOMPARE(*s.seen, QDateTime(QDate(2024, 5, 1), QTime(12, 0, 0, 250), Qt::UTC));
        QCOMPARE(s.items.size(), 2);
        QCOMPARE(s.items[1].name, QStringLiteral("y"));
        QCOMPARE(s.labels.value("k"), QStringLiteral("v"));
        // A text without zone is local time.
        const auto local = jr::parseInstant(Json("2024-05-01T12:00:00"));
        // A text without a zone is tagged as local time rather than UTC, and the local rows of
        // instants rely on this.
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
    }

    void writingRules()
    {
        Json o;
        // 80.0 is stored as a floating value and dumps as 80.0, while 3 stays an integer; the
        // expected text checks both.
        o["threshold"] = 80.0;
        o["count"] = 3;
        // 14:00 at +02:00 is written as 12:00 UTC, with three fraction digits.
        o["at"] = jw::instant(QDateTime(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200)));
        o["none"] = jw::optText(std::nullopt);
        QCOMPARE(QByteArray::fromStdString(o.dump()),
            QByteArray(R"({"threshold":80.0,"count":3,"at":"2024-05-01T12:00:00.000Z","none":null})"));
    }

    // Only years 1 to 9999 have the four-digit form the control plane reads: writing any other
    // instant (or none) is refused, so a request carrying it fails before it is sent.
    void writableYears_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("written");
        const QTime noon(12, 0);
        QTest::newRow("year 1") << QDateTime(QDate(1, 1, 1), noon, Qt::UTC) << "0001-01-01T12:00:00.000Z";
        QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)
                                   << "9999-12-31T23:59:59.999Z";
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), noon, Qt::UTC) << "";
        // Year 0 and negative years also fall outside 1 to 9999 and are refused like year 10000.
        QTest::newRow("year 0") << QDateTime(QDate(0, 12, 31), noon, Qt::UTC) << "";
        QTest::newRow("year -44") << QDateTime(QDate(-44, 3, 15), noon, Qt::UTC) << "";
        // Local 10000-01-01 01:00 at +03 is still 9999 in UTC, the year written.
        QTest::newRow("local new year 10000")
            << QDateTime(QDate(10000, 1, 1), QTime(1, 0), Qt::LocalTime) << "9999-12-31T22:00:00.000Z";
        // A null QDateTime holds no instant at all and is refused the same way.
        QTest::newRow("not set") << QDateTime() << "";
    }
    void writableYears()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, written);
        // isWritableInstant must agree with jw::instant: in these rows, exactly those with an
        // empty expected text throw std::invalid_argument.
        QCOMPARE(isWritableInstant(time), !written.isEmpty());
        if (written.isEmpty())
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, jw::instant(time));
        else
            QCOMPARE(QString::fromStdString(jw::instant(time)), written);
    }

    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        // Zero and negative sizes both print as 0 B.
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("one") << qint64(1) << "1 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("1 KB") << qint64(1024) << "1 KB";
        QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
        // 10239 B is about 9.999 KB. With one decimal it rounds to 10.0 KB and keeps the .0,
        // whereas an exact 10240 B prints as 10 KB.
        QTest::newRow("9.999 KB") << qint64(10239) << "10.0 KB";
        QTest::newRow("10 KB") << qint64(10240) << "10 KB";
        QTest::newRow("1 MB") << qint64(1048576) << "1 MB";
        QTest::newRow("1.5 GB") << qint64(1610612736) << "1.5 GB";
        // 2^51 B stays in TB and prints as 2048 TB, so TB is the largest unit these rows reach.
        QTest::newRow("2048 TB") << qint64(2048) * 1024 * 1024 * 1024 * 1024 << "2048 TB";
    }
    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The global formatter is called through :: because the slot named formatBytes hides it
        // inside the class.
        QCOMPARE(::formatBytes(bytes), text);
    }

    void otherFormatters()
    {
        const QDateTime local(QDate(2024, 3, 5), QTime(9, 7, 59));
        QCOMPARE(formatTimestamp(local), QStringLiteral("2024-03-05 09:07"));
        // The UTC form of the same moment prints the same local text, so formatTimestamp converts
        // to local time first. Seconds are dropped, not rounded: 09:07:59 prints as 09:07.
        QCOMPARE(formatTimestamp(local.toUTC()), QStringLiteral("2024-03-05 09:07"));
        // shortCommit keeps the first seven characters, and an empty text stays empty.
        QCOMPARE(shortCommit(QString(40, QLatin1Char('a'))), QString(7, QLatin1Char('a')));
        QCOMPARE(shortCommit(QString()), QString());
        // Memory prints as a percentage with one decimal (87.26 becomes 87.3%), and pids as a
        // whole count. cpu is a percentage of one core: 150 becomes 1.50 cores, just as
        // formatCores turns 5 into 0.05 cores.
        QCOMPARE(formatMetricValue("memory", 87.26), QStringLiteral("87.3%"));
        QCOMPARE(formatMetricValue("pids", 42.0), QStringLiteral("42"));
        QCOMPARE(formatMetricValue("cpu", 150), QStringLiteral("1.50 cores"));
        QCOMPARE(formatCores(5), QStringLiteral("0.05 cores"));
    }
};

} // namespace tst_records_and_formatters

VORNICK_TEST_GUILESS_MAIN(tst_records_and_formatters, TestRecordsAndFormatters)
#include "tst_records_and_formatters.moc"
