/*
 * Tests the CSV export helpers. guardCsvText puts an apostrophe before cells a spreadsheet would
 * run, and keeps the CSV structure as it was. downloadQueryCsv writes text to a named file in the
 * first folder its two providers offer. Each test installs its own providers through
 * setQueryDownloadDirectories, pointing them at temporary folders or at nothing, and cleanup
 * resets them afterwards. Every export goes through exportCsv, which folds the path or the thrown
 * error into one string, so both outcomes can be checked with QCOMPARE.
 */
#include "features/databases/query_download_io.h"

#include "test_main.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace tst_query_download_io {

// Reads a file's bytes. A file that cannot be opened reads as "<missing>", so a missing file never
// compares equal to an expected empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the export and gives the path, or the failure's text after "!".
QString exportCsv(const QString& text, const QString& name)
{
    try {
        // Waits for the task's result. A thrown std::exception becomes the "!" string instead of
        // failing the test, so the error text itself can be compared.
        return test::await(downloadQueryCsv(text, name));
    } catch (const std::exception& e) {
        return QStringLiteral("!") + QString::fromUtf8(e.what());
    }
}

class TestQueryDownloadIo : public QObject {
    Q_OBJECT

    QTemporaryDir downloads, documents;

    // Installs the two folder providers: Downloads first and Documents second, as
    // writesIntoDownloadsElseDocuments shows. Each lambda returns its captured value, and
    // std::nullopt stands for a folder that is not available.
    void use(std::optional<QString> down, std::optional<QString> docs)
    {
        setQueryDownloadDirectories({[down] { return down; }, [docs] { return docs; }});
    }

private slots:
    // Runs after every test function, so providers that point at this test's temporary folders
    // never reach the next test.
    void cleanup() { setQueryDownloadDirectories({}); }

    // The rows spell out the guard's rules. A cell starting with =, @, +, -, a tab or a CR gets an
    // apostrophe, but a cell that reads as a number keeps its sign. A quoted cell gets the
    // apostrophe inside its quotes. Separators and other cells stay byte for byte.
    void guardsCellsASpreadsheetWouldRun_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("formula") << "a,=SUM(A1)\n"
                                 << "a,'=SUM(A1)\n";
        QTest::newRow("quoted at") << "\"@x\",b\n"
                                   << "\"'@x\",b\n";
        QTest::newRow("numbers kept") << "-12.5,+3,1e5\n"
                                      << "-12.5,+3,1e5\n";
        QTest::newRow("minus text") << "-x,+cmd|' /C calc'!A0\n"
                                    << "'-x,'+cmd|' /C calc'!A0\n";
        QTest::newRow("quoted with doubled quotes") << "\"=a\"\"b\",c\n"
                                                    << "\"'=a\"\"b\",c\n";
        // An unquoted CR inside a cell would read as a line end, so the cell is wrapped in quotes.
        // A CR directly before LF still counts as a record end, as the CRLF row shows.
        QTest::newRow("bare CR quoted") << "a\rb,c\n"
                                        << "\"a\rb\",c\n";
        QTest::newRow("CRLF record ends kept") << "h1,h2\r\n=1,2\r\n"
                                               << "h1,h2\r\n'=1,2\r\n";
        QTest::newRow("quoted CR untouched") << "\"a\rb\",c\n"
                                             << "\"a\rb\",c\n";
        QTest::newRow("empty cells") << ",,\n\n"
                                     << ",,\n\n";
        QTest::newRow("no final newline") << "x,@y"
                                          << "x,'@y";
        QTest::newRow("non-ASCII") << "żółw,=ü\n"
                                   << "żółw,'=ü\n";
        QTest::newRow("leading tab") << "a,\tx\n"
                                     << "a,'\tx\n";
        // Both rules apply here: the cell is quoted for its CR, and the apostrophe goes inside the
        // quotes.
        QTest::newRow("leading bare CR") << "\rx,b\n"
                                         << "\"'\rx\",b\n";
        QTest::newRow("quoted leading tab") << "\"\t=1\",b\n"
                                            << "\"'\t=1\",b\n";
        // A reader joins the quoted part and the text after it up to the separator.
        QTest::newRow("empty quotes then formula") << "a,\"\"=1+1,b\n"
                                                   << "a,\"'=1+1\",b\n";
        // Worked case: a reader sees -1+A1 as one cell, which is no longer a number. The whole
        // cell is therefore written again as one quoted piece with the apostrophe. "-1" alone
        // stays as it is, as the row after next shows.
        QTest::newRow("quoted number then formula") << "\"-1\"+A1\r\n"
                                                    << "\"'-1+A1\"\r\n";
        // The reader joins =a, b and the stray quote before c into one cell. Written back as one
        // quoted cell, that stray quote is doubled.
        QTest::newRow("formula across quotes") << "\"=a\"b\"c,d\n"
                                               << "\"'=ab\"\"c\",d\n";
        QTest::newRow("quoted number alone kept") << "\"-1\",\"+2.5\"\n"
                                                  << "\"-1\",\"+2.5\"\n";
        // The joined cell starts with a, not with a trigger character, so the row passes through
        // unchanged.
        QTest::newRow("plain text after quotes kept") << "\"a\"=b,c\n"
                                                      << "\"a\"=b,c\n";
        // An unterminated quote runs to the end of the text. The guarded cell is written with its
        // closing quote added.
        QTest::newRow("unterminated quote") << "x,\"=1"
                                            << "x,\"'=1\"";
    }
    void guardsCellsASpreadsheetWouldRun()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(guardCsvText(text), written);
    }

    void writesIntoDownloadsElseDocuments()
    {
        // Both folders given: the file lands in Downloads, and nothing is written to Documents.
        use(downloads.path(), documents.path());
        const QString path = exportCsv(QStringLiteral("a,b\n"), QStringLiteral("x.csv"));
        QCOMPARE(path, downloads.filePath(QStringLiteral("x.csv")));
        QCOMPARE(readAll(path), QByteArray("a,b\n"));
        QVERIFY(!QFile::exists(documents.filePath(QStringLiteral("x.csv"))));

        // Empty text with no Downloads: the export falls back to Documents and creates an empty
        // file, which readAll tells apart from a missing one.
        use(std::nullopt, documents.path());
        QCOMPARE(exportCsv(QString(), QStringLiteral("y.csv")), documents.filePath(QStringLiteral("y.csv")));
        QCOMPARE(readAll(documents.filePath(QStringLiteral("y.csv"))), QByteArray());

        use(std::nullopt, std::nullopt);
        // Neither folder available: the export fails with this message after the "!" prefix, and
        // no path comes back.
        QCOMPARE(exportCsv(QStringLiteral("a\n"), QStringLiteral("z.csv")),
            QStringLiteral("!Unable to get application documents directory"));
    }

    void replacesWholeAndWritesUtf8WithoutMark()
    {
        use(downloads.path(), std::nullopt);
        // The first, longer content must not survive the second write. Comparing the whole file
        // shows that it is replaced, not overwritten in place, and that the UTF-8 bytes carry no
        // byte order mark.
        exportCsv(QStringLiteral("first, a much longer content\n"), QStringLiteral("same.csv"));
        const QString path = exportCsv(QStringLiteral("żółw\n"), QStringLiteral("same.csv"));
        QCOMPARE(readAll(path), QStringLiteral("żółw\n").toUtf8());
    }

    // A fresh home has no Downloads folder yet: it is made, with its parents.
    void createsAMissingFolder()
    {
        // Two levels below the temporary folder, and neither of them exists yet.
        const QString fresh = downloads.filePath(QStringLiteral("home/Downloads"));
        use(fresh, documents.path());
        const QString path = exportCsv(QStringLiteral("a,b\n"), QStringLiteral("q.csv"));
        QCOMPARE(path, fresh + QStringLiteral("/q.csv"));
        QCOMPARE(readAll(path), QByteArray("a,b\n"));
    }

    // A failure names the file's full path and leaves no file behind.
    void failedWriteNamesThePathAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("reason");
        // Creating a folder below a regular file fails, and the system's reason text ends the
        // message.
        QTest::newRow("folder cannot be made") << "folder"
                                               << "the folder could not be created (Not a directory)";
        // Empty reason: for this row only the "Could not write <path>: " prefix is checked.
        QTest::newRow("file cannot be written") << "file"
                                                << "";
    }
    void failedWriteNamesThePathAndLeavesNoFile()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, reason);
        QTemporaryDir home;
        QString folder;
        if (blocked == "folder") {
            // A plain file stands where the folder should be made.
            QFile plain(home.filePath(QStringLiteral("plain")));
            // Opening for writing creates the plain file that blocks the folder.
            QVERIFY(plain.open(QIODevice::WriteOnly));
            folder = plain.fileName() + QStringLiteral("/Downloads");
        } else {
            // A folder stands where the file should be written.
            folder = home.path();
            // A directory named q.csv occupies the target path.
            QVERIFY(QDir(folder).mkdir(QStringLiteral("q.csv")));
        }
        use(folder, std::nullopt);
        const QString path = folder + QStringLiteral("/q.csv");
        const QString result = exportCsv(QStringLiteral("a\n"), QStringLiteral("q.csv"));
        QVERIFY2(
            result.startsWith(QStringLiteral("!Could not write ") + path + QStringLiteral(": ")), qPrintable(result));
        if (!reason.isEmpty())
            QCOMPARE(result, QStringLiteral("!Could not write ") + path + QStringLiteral(": ") + reason);
        // isFile, not exists: in the "file" row the path stays a directory, so only a regular file
        // there would mean something was written.
        QVERIFY(!QFileInfo(path).isFile());
    }
};

} // namespace tst_query_download_io

VORNICK_TEST_MAIN(tst_query_download_io, TestQueryDownloadIo)
#include "tst_query_download_io.moc"
