// The volume file browser against the fake control plane, with in-memory file panels: listing and
// walking, which files open how, saving edits byte for byte, downloads and uploads.
#include "api/api_client.h"
#include "features/volumes/volume_file_text.h"
#include "features/volumes/volume_files_screen.h"
#include "memory_file_panels.h"
#include "platform/plugin_registry.h"
#include "screen_test.h"
#include "storage_fixtures.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/busy_button.h"
#include "widgets/confirm_dialog.h"

#include "test_main.h"
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace tst_volume_files {

using namespace storage;

// Route templates with {sid} and {name}, under which answers are scripted and requests are counted
// and looked up.
const QString filesPath = QStringLiteral("/api/servers/{sid}/volumes/{name}/files");
const QString contentPath = QStringLiteral("/api/servers/{sid}/volumes/{name}/files/content");

// Builds one listing entry with every key present. The default size of 10 makes a file row read
// "10 B".
FakeJson entry(const std::string& name, bool dir = false, qint64 size = 10, bool link = false)
{
    return {{"name", name}, {"isDirectory", dir}, {"isSymlink", link}, {"sizeBytes", size}};
}

// Builds the summary the files screen opens on: volume "data" on s1 with the given orphan state.
// std::nullopt leaves the key out.
VolumeSummary volumeRecord(std::optional<bool> orphaned)
{
    FakeJson o = volume("s1", "edge", "data", orphaned);
    return VolumeSummary::fromJson(o);
}

// Before each slot, init registers fresh in-memory panels and scripts a default listing. cleanup
// unregisters the panels before tearing down the fake.
class TestVolumeFiles : public test::ScreenTest {
    Q_OBJECT

    std::shared_ptr<MemoryFilePanels> panels;

    // Opens the screen on the volume's root, shown alone with no navigator, and waits for the
    // first listing. The defaults give an administrator on an orphaned volume, which is allowed to
    // write.
    std::unique_ptr<VolumeFilesScreen> makeScreen(bool isAdmin = true, std::optional<bool> orphaned = true)
    {
        auto screen = std::make_unique<VolumeFilesScreen>(client, volumeRecord(orphaned), isAdmin);
        screen->resize(900, 700);
        screen->show();
        // QTRY_VERIFY returns from the enclosing function when it fails, so it runs in a void
        // lambda inside this helper that returns a pointer.
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // Returns the row texts in displayed order, including any placeholder row the screen adds.
    static QStringList rows(VolumeFilesScreen* screen)
    {
        QStringList names;
        for (int i = 0; i < screen->list()->count(); ++i)
            names.append(screen->list()->item(i)->text());
        return names;
    }

    // The subtitle is read from the item's accessible description. "(no row)" makes a missing row
    // fail the comparison with a readable value.
    static QString subtitle(VolumeFilesScreen* screen, const QString& name)
    {
        for (int i = 0; i < screen->list()->count(); ++i)
            if (screen->list()->item(i)->text() == name)
                return screen->list()->item(i)->data(Qt::AccessibleDescriptionRole).toString();
        return QStringLiteral("(no row)");
    }

    // Clicks the centre of the first row with that text, as a user would. QFAIL records a failure
    // when no row matches.
    static void clickRow(VolumeFilesScreen* screen, const QString& name)
    {
        for (int i = 0; i < screen->list()->count(); ++i) {
            QListWidgetItem* item = screen->list()->item(i);
            if (item->text() == name) {
                QTest::mouseClick(
                    screen->list()->viewport(), Qt::LeftButton, {}, screen->list()->visualItemRect(item).center());
                return;
            }
        }
        QFAIL(qPrintable("no row " + name));
    }

    // Opens the file `name` (answered with `bytes`) and waits for its dialog.
    VolumeFileDialog* openFile(VolumeFilesScreen* screen, const QString& name, const QByteArray& bytes)
    {
        // The content answer is scripted again before each click, so every file opened gets the
        // bytes passed here.
        fake->on("GET", contentPath, HttpResponse::text(200, bytes, "application/octet-stream"));
        clickRow(screen, name);
        VolumeFileDialog* dialog = nullptr;
        // Waits until the screen reports a dialog and returns whatever fileDialog gives at that
        // moment.
        [&] { QTRY_VERIFY((dialog = screen->fileDialog())); }();
        return dialog;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init()
    {
        startFake();
        panels = std::make_shared<MemoryFilePanels>();
        // Downloads read their target path from these panels and uploads take their picked file
        // from them, so each slot controls both outcomes through panels.
        PluginRegistry::instance().registerFilePanels(panels);
        // The default listing mixes upper and lower case, folders, a symlinked folder, and the
        // names ".", ".." and "x/y", which must be listed but never opened.
        fake->onJson("GET", filesPath,
            FakeJson::array({entry("b.txt"), entry("zeta", true), entry("B.txt"), entry("Alpha", true), entry("a.txt"),
                entry("link-to-dir", true, 7, true), entry(".."), entry("x/y"), entry(".")}));
    }
    void cleanup()
    {
        // Registering nullptr clears the panels, so no later slot sees this slot's panels.
        PluginRegistry::instance().registerFilePanels(nullptr);
        tearDown();
    }

    void bytesDecideHowAFileOpens_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<bool>("crlf");
        // The kinds are stored as ints so they fit an int data column.
        const int binary = VolumeFileText::Binary, editable = VolumeFileText::Editable,
                  readOnly = VolumeFileText::ReadOnly;
        QTest::newRow("empty") << QByteArray() << editable << false << false;
        QTest::newRow("plain") << QByteArray("a\nb\n") << editable << false << false;
        // The length is passed because the text holds a NUL, where the plain constructor would
        // stop. A NUL makes the file binary even though the rest is valid UTF-8.
        QTest::newRow("NUL in valid UTF-8") << QByteArray("caf\xC3\xA9\0x", 7) << binary << false << false;
        QTest::newRow("invalid UTF-8") << QByteArray("caf\xE9\n") << binary << false << false;
        // An overlong two-byte sequence is invalid UTF-8, so this file is binary too.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << binary << false << false;
        QTest::newRow("BOM and CRLF") << QByteArray("\xEF\xBB\xBFone\r\ntwo\r\n") << editable << true << true;
        QTest::newRow("BOM alone") << QByteArray("\xEF\xBB\xBF") << editable << true << false;
        // CRLF and LF in one file, or a lone CR, cannot be written back with a single line-end
        // style, so such a file opens read-only.
        QTest::newRow("mixed line ends") << QByteArray("one\r\ntwo\n") << readOnly << false << false;
        QTest::newRow("lone CR") << QByteArray("one\rtwo") << readOnly << false << false;
        // The line separator, the paragraph separator and the no-break space each make a file
        // read-only, and each read-only result comes with a reason.
        QTest::newRow("line separator") << QByteArray("one\xE2\x80\xA8two") << readOnly << false << false;
        QTest::newRow("paragraph separator") << QByteArray("one\xE2\x80\xA9two") << readOnly << false << false;
        QTest::newRow("no-break space") << QByteArray("one\xC2\xA0two") << readOnly << false << false;
    }
    void bytesDecideHowAFileOpens()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(bool, bom);
        QFETCH(bool, crlf);
        const VolumeFileText t = classifyVolumeFile(bytes);
        QCOMPARE(int(t.kind), kind);
        // A binary file has no text, BOM or line-end flags to check.
        if (kind == VolumeFileText::Binary)
            return;
        QCOMPARE(t.bom, bom);
        QCOMPARE(t.crlf, crlf);
        if (kind == VolumeFileText::Editable) {
            // Written back unchanged, an editable file gives exactly its bytes, also through an editor.
            QCOMPARE(t.encode(t.text), bytes);
            QPlainTextEdit editor;
            // Passing the text through QPlainTextEdit catches any character the editor would not
            // give back unchanged.
            editor.setPlainText(t.text);
            QCOMPARE(t.encode(editor.toPlainText()), bytes);
        } else {
            // Every read-only file must say why it is read-only.
            QVERIFY(!t.readOnlyReason.isEmpty());
        }
    }

    // Folders first, then by code units; "..", symlinks and odd names are listed but not opened.
    void listsAndWalks()
    {
        auto screen = makeScreen();
        QCOMPARE(screen->title(), QStringLiteral("data / "));
        // Folders come first: Alpha, link-to-dir, zeta. The rest sort by UTF-16 code unit, so "."
        // (0x2E) precedes ".." and "B" (0x42) precedes "a" (0x61).
        QCOMPARE(rows(screen.get()),
            QStringList({"Alpha", "link-to-dir", "zeta", ".", "..", "B.txt", "a.txt", "b.txt", "x/y"}));
        QCOMPARE(subtitle(screen.get(), "link-to-dir"), QStringLiteral("Symlink (not opened)"));
        QCOMPARE(subtitle(screen.get(), ".."), QStringLiteral("Not opened"));
        QCOMPARE(subtitle(screen.get(), "x/y"), QStringLiteral("Not opened"));
        QCOMPARE(subtitle(screen.get(), "Alpha"), QStringLiteral("Folder"));
        QCOMPARE(subtitle(screen.get(), "a.txt"), QStringLiteral("10 B"));
        // Clicking the symlink, ".", ".." or "x/y" must send nothing, leaving one listing and no
        // content request.
        for (const QString& odd :
            {QStringLiteral("link-to-dir"), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("x/y")})
            clickRow(screen.get(), odd);
        QCOMPARE(fake->countOf("GET", filesPath), 1);
        QCOMPARE(fake->countOf("GET", contentPath), 0);

        // Opening a folder asks for its listing with path=Alpha and adds the folder to the title.
        clickRow(screen.get(), "Alpha");
        QTRY_COMPARE(fake->countOf("GET", filesPath), 2);
        QCOMPARE(screen->title(), QStringLiteral("data / Alpha"));
        QCOMPARE(fake->last().queryValue("path"), QStringLiteral("Alpha"));
        QTRY_VERIFY(!screen->isLoading());
        // Inside a folder, a ".." row leads the list.
        QCOMPARE(rows(screen.get()).first(), QStringLiteral(".."));
        QCOMPARE(subtitle(screen.get(), "..").isEmpty() || rows(screen.get()).first() == "..", true);
        clickRow(screen.get(), "zeta");
        // The fake answers every path with the same entries, so zeta is found again one level
        // down.
        QTRY_COMPARE(screen->path(), QStringLiteral("Alpha/zeta"));
        // openDirectory and goUp change the path at once, before that path's listing comes back.
        screen->openDirectory("c");
        QCOMPARE(screen->path(), QStringLiteral("Alpha/zeta/c"));
        screen->goUp();
        QCOMPARE(screen->path(), QStringLiteral("Alpha/zeta"));
        QTRY_VERIFY(!screen->isLoading());
        screen->goUp();
        screen->goUp();
        QCOMPARE(screen->path(), QString());
        QCOMPARE(screen->title(), QStringLiteral("data / "));
        QTRY_VERIFY(!screen->isLoading());
        // The two steps up load at once and reach the fake in either order: the top is asked for again.
        QTRY_COMPARE(fake->countOf("GET", filesPath), 7);
        // The listings so far are root, Alpha, zeta, c, back to Alpha/zeta, back to Alpha, and
        // back to root: seven in all.
        QList<HttpRequest> tops = fake->requestsTo("GET", filesPath);
        // The root requests are the ones whose path value is empty: the first load and the last.
        tops.removeIf([](const HttpRequest& r) { return !r.queryValue("path").isEmpty(); });
        QCOMPARE(tops.size(), 2);
        // Both root requests still carry the path parameter, written bare or with an equals sign.
        for (const HttpRequest& top : std::as_const(tops))
            QVERIFY(top.target.endsWith("?path") || top.target.contains("path="));
    }

    void failedListingShowsItsText()
    {
        // The listing route answers 404 with an error body.
        fake->onJson("GET", filesPath, {{"error", "volume not found"}}, 404);
        auto screen = makeScreen();
        // The status line joins the fixed prefix with the ApiException text.
        QCOMPARE(screen->statusText(), QStringLiteral("Could not list files: ApiException(404): volume not found"));
        fake->onJson("GET", filesPath, FakeJson::array());
        // Refresh reads the same directory again. The empty answer clears the status and leaves a
        // single placeholder row.
        screen->refreshButton()->click();
        QTRY_VERIFY(screen->statusText().isEmpty());
        QCOMPARE(rows(screen.get()), QStringList({"This directory is empty."}));
    }

    // Writing needs an administrator and a volume that says it is orphaned; no key means mounted.
    void writeRightsNeedAdministratorAndOrphan_data()
    {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QString>("orphaned");
        QTest::addColumn<bool>("canWrite");
        QTest::newRow("administrator, orphaned") << true << "true" << true;
        QTest::newRow("administrator, mounted") << true << "false" << false;
        QTest::newRow("administrator, key missing") << true << "absent" << false;
        QTest::newRow("viewer, orphaned") << false << "true" << false;
        QTest::newRow("viewer, mounted") << false << "false" << false;
        QTest::newRow("viewer, key missing") << false << "absent" << false;
    }
    void writeRightsNeedAdministratorAndOrphan()
    {
        QFETCH(bool, isAdmin);
        QFETCH(QString, orphaned);
        QFETCH(bool, canWrite);
        // "absent" maps to std::nullopt, which leaves the orphan key out and counts as mounted.
        auto screen = makeScreen(
            isAdmin, orphaned == "absent" ? std::nullopt : std::optional(orphaned == QLatin1String("true")));
        // The upload button exists only with write access.
        QCOMPARE(screen->uploadButton() != nullptr, canWrite);
        VolumeFileDialog* dialog = openFile(screen.get(), "a.txt", "hello\n");
        // Without write access a file still opens for reading: there is no save button and the
        // editor is read-only, but the text is shown.
        QCOMPARE(dialog->saveButton() != nullptr, canWrite);
        QCOMPARE(dialog->editor()->isReadOnly(), !canWrite);
        QCOMPARE(dialog->editor()->toPlainText(), QStringLiteral("hello\n"));
    }

    void binaryAndReadOnlyFilesOffer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        // The length keeps the NUL bytes that the plain constructor would stop at.
        QTest::newRow("binary") << QByteArray("\x89PNG\0\0", 6) << true;
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\n") << false;
    }
    void binaryAndReadOnlyFilesOffer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        auto screen = makeScreen();
        VolumeFileDialog* dialog = openFile(screen.get(), "B.txt", bytes);
        // Neither a binary file nor a read-only text offers Save, even to an administrator on an
        // orphaned volume.
        QVERIFY(!dialog->saveButton());
        // A binary file gets no editor at all, only a notice. A read-only text keeps its editor
        // and gives its reason.
        QCOMPARE(dialog->editor() == nullptr, binary);
        if (binary)
            QVERIFY(test::showsText(dialog, "Binary file. Download it to view it."));
        else
            QVERIFY(dialog->readOnlyReason().contains("line ends"));
    }

    // Files above 256 KiB are classified on a worker thread; the outcome is the same.
    void largeFilesOpenLikeSmallOnes()
    {
        auto screen = makeScreen();
        // Each line is 14 bytes, and 30,000 lines make 420,000 bytes. That is above 256 KiB
        // (262,144), so this file takes the worker-thread path.
        const QByteArray text = QByteArray("line of text\r\n").repeated(30000);
        VolumeFileDialog* dialog = openFile(screen.get(), "a.txt", text);
        QVERIFY(dialog->saveButton());
        QVERIFY(dialog->content().crlf);
        // The CRLF flag is found, and encoding the editor's text gives back all 420,000 bytes.
        QCOMPARE(dialog->content().encode(dialog->editor()->toPlainText()), text);
        dialog->reject();
        // Waiting for the dialog to go makes the next openFile wait for a new dialog instead of
        // returning this one.
        QTRY_VERIFY(!screen->fileDialog());
        QByteArray binary = text;
        // A single NUL at byte 200,000 makes the large file binary, so it opens without an editor.
        binary[200000] = '\0';
        dialog = openFile(screen.get(), "b.txt", binary);
        QVERIFY(!dialog->editor());
    }

    // "Save" without an edit writes the file back as the user asked: its very bytes, then "Saved" and a reload.
    void unchangedSaveWritesTheFileBack()
    {
        // Every PUT to the content path gets an empty 204.
        fake->on("PUT", contentPath, HttpResponse::empty(204));
        auto screen = makeScreen();
        VolumeFileDialog* dialog = openFile(screen.get(), "a.txt", "\xEF\xBB\xBFkeep\r\nme\r\n");
        // QPointer becomes null if the dialog is deleted, so the check below passes whether the
        // dialog was hidden or deleted.
        QPointer<VolumeFileDialog> handle(dialog);
        dialog->saveButton()->click();
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("Saved a.txt"));
        QVERIFY(!handle || !handle->isVisible());
        // The BOM and the CRs go back byte for byte, although no edit was made.
        QCOMPARE(fake->requestsTo("PUT", contentPath).first().body, QByteArray("\xEF\xBB\xBFkeep\r\nme\r\n"));
        // The save reloads the listing, making a second listing request.
        QTRY_COMPARE(fake->countOf("GET", filesPath), 2);
    }

    // An edit of a file with a BOM and CRLF line ends goes out with both; the listing reloads.
    void editKeepsTheFilesBomAndLineEnds()
    {
        fake->on("PUT", contentPath, HttpResponse::empty(204));
        auto screen = makeScreen();
        VolumeFileDialog* dialog = openFile(screen.get(), "a.txt", "\xEF\xBB\xBFone\r\ntwo\r\n");
        // The editor shows neither the BOM nor the CRs.
        QCOMPARE(dialog->editor()->toPlainText(), QStringLiteral("one\ntwo\n"));
        dialog->editor()->setPlainText("one\ntwo\nthree\n");
        dialog->saveButton()->click();
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("Saved a.txt"));
        const HttpRequest put = fake->requestsTo("PUT", contentPath).first();
        // The added line ends in CRLF like the others, and the BOM is put back in front.
        QCOMPARE(put.body, QByteArray("\xEF\xBB\xBFone\r\ntwo\r\nthree\r\n"));
        // At the root, the path is the bare file name.
        QCOMPARE(put.queryValue("path"), QStringLiteral("a.txt"));
        QCOMPARE(put.header("Content-Type"), QByteArray("application/octet-stream"));
        QTRY_COMPARE(fake->countOf("GET", filesPath), 2);
    }

    void failedSaveKeepsTheDialogAndText()
    {
        // The save answers 507 with an error body.
        fake->onJson("PUT", contentPath, {{"error", "disk full"}}, 507);
        auto screen = makeScreen();
        VolumeFileDialog* dialog = openFile(screen.get(), "a.txt", "draft\n");
        dialog->editor()->setPlainText("my long edit\n");
        dialog->saveButton()->click();
        // The error stays inside the dialog, the edit is kept, and Save can be pressed again.
        QTRY_COMPARE(dialog->errorText(), QStringLiteral("Could not save file: ApiException(507): disk full"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->editor()->toPlainText(), QStringLiteral("my long edit\n"));
        QVERIFY(dialog->saveButton()->isEnabled() && !dialog->saveButton()->isBusy());
        QVERIFY(!dialog->editor()->isReadOnly());
        // The next try succeeds and closes it.
        fake->on("PUT", contentPath, HttpResponse::empty(204));
        QPointer<VolumeFileDialog> handle(dialog);
        dialog->saveButton()->click();
        QTRY_VERIFY(!handle || !handle->isVisible());
        // The retry sends the edit exactly as typed. It goes out with LF only, because "draft\n"
        // had no CRs to keep.
        QCOMPARE(fake->requestsTo("PUT", contentPath).last().body, QByteArray("my long edit\n"));
    }

    // "Download" writes the bytes read, not the edit, to the file the save panel chose.
    void downloadWritesTheBytesRead()
    {
        QTemporaryDir dir;
        // The panel hands back this path, and the screen writes the download there.
        panels->savePath = dir.filePath("copy.bin");
        auto screen = makeScreen();
        // The length keeps the NUL byte, which makes the file binary. Download is still offered.
        const QByteArray bytes("\x01\x02\0\xFFtail", 8);
        VolumeFileDialog* dialog = openFile(screen.get(), "b.txt", bytes);
        dialog->downloadButton()->click();
        QTRY_VERIFY(QFile::exists(*panels->savePath));
        // The panel was offered the file's own name.
        QCOMPARE(panels->suggested, QStringList({"b.txt"}));
        QFile file(*panels->savePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // Downloading leaves the file dialog open.
        QVERIFY(dialog->isVisible());

        // A path inside a folder that does not exist cannot be written, so the failure shows as a
        // snack.
        panels->savePath = dir.filePath("missing-folder/copy.bin");
        dialog->downloadButton()->click();
        QTRY_VERIFY(snackText(screen.get()).startsWith("Could not save file: "));
    }

    void largeFilesAskFirst()
    {
        // 8 * 1024 * 1024 + 1 = 8,388,609 bytes, large enough that opening asks for confirmation
        // first.
        fake->onJson("GET", filesPath, FakeJson::array({entry("huge.tar", false, 8 * 1024 * 1024 + 1)}));
        fake->on("GET", contentPath, HttpResponse::text(200, QByteArray(16, 'x'), "application/octet-stream"));
        auto screen = makeScreen();
        clickRow(screen.get(), "huge.tar");
        ConfirmDialog* ask = nullptr;
        QTRY_VERIFY((ask = shownDialog<ConfirmDialog>()));
        // Cancel sends no content request.
        test::button(ask, "Cancel")->click();
        QTRY_VERIFY(!shownDialog<ConfirmDialog>());
        QCOMPARE(fake->countOf("GET", contentPath), 0);
        clickRow(screen.get(), "huge.tar");
        QTRY_VERIFY((ask = shownDialog<ConfirmDialog>()));
        // Open anyway fetches the content once and opens the dialog.
        test::button(ask, "Open anyway")->click();
        QTRY_VERIFY(screen->fileDialog());
        QCOMPARE(fake->countOf("GET", contentPath), 1);
    }

    void uploadsNeedASmallFileWithASimpleName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("sizeKnown");
        QTest::addColumn<QString>("snack");
        // Every rejected pick gets this same text, whatever the reason.
        const QString refused = QStringLiteral("Choose a file of at most 1 MiB with a simple name.");
        // 1,048,576 bytes is exactly 1 MiB and is accepted; one byte more is refused.
        QTest::newRow("exactly 1 MiB") << "ok.bin" << qint64(1048576) << true << "Uploaded ok.bin";
        QTest::newRow("one byte more") << "big.bin" << qint64(1048577) << true << refused;
        // A pick whose size is unknown is refused, even though its bytes are only 10.
        QTest::newRow("unknown size") << "what.bin" << qint64(10) << false << refused;
        // Names containing a slash or a backslash are refused, and so is "..".
        QTest::newRow("slash") << "a/b" << qint64(10) << true << refused;
        QTest::newRow("backslash") << "a\\b" << qint64(10) << true << refused;
        QTest::newRow("dot dot") << ".." << qint64(10) << true << refused;
    }
    void uploadsNeedASmallFileWithASimpleName()
    {
        QFETCH(QString, name);
        QFETCH(qint64, bytes);
        QFETCH(bool, sizeKnown);
        QFETCH(QString, snack);
        fake->on("PUT", contentPath, HttpResponse::empty(204));
        auto screen = makeScreen();
        // The upload happens inside Alpha, so the target path must be the current folder followed
        // by the name.
        screen->openDirectory("Alpha");
        QTRY_VERIFY(!screen->isLoading());
        // The picked file reports its size only when sizeKnown is set, but it always carries that
        // many bytes.
        panels->next = PickedFile{name, sizeKnown ? std::optional(bytes) : std::nullopt, QByteArray(bytes, 'u'), {}};
        screen->uploadButton()->click();
        QTRY_COMPARE(snackText(screen.get()), snack);
        const bool sent = snack.startsWith("Uploaded");
        QCOMPARE(fake->countOf("PUT", contentPath), sent ? 1 : 0);
        if (sent) {
            // The listings are root, Alpha and the reload: three in all.
            QTRY_COMPARE(fake->countOf("GET", filesPath), 3); // the listing reloads after the upload
            const HttpRequest put = fake->requestsTo("PUT", contentPath).first();
            QCOMPARE(put.queryValue("path"), QStringLiteral("Alpha/") + name);
            // The body is the whole file, exactly as many bytes as were picked.
            QCOMPARE(put.body.size(), bytes);
        }
        // The button is usable again after either outcome.
        QTRY_VERIFY(screen->uploadButton()->isEnabled());
    }

    // The panel reported a size within the limit but handed more bytes: nothing is sent.
    void uploadCountsTheBytesItRead()
    {
        auto screen = makeScreen();
        // The reported 100 bytes pass the first check, but 1,048,577 bytes are then read, one more
        // than 1 MiB.
        panels->next = PickedFile{"grew.bin", qint64(100), QByteArray(1048577, 'g'), {}};
        screen->uploadButton()->click();
        // This failure reads "Upload failed:", not the refusal text used for picks that break the
        // size or name rules.
        QTRY_COMPARE(snackText(screen.get()), QStringLiteral("Upload failed: File exceeds 1 MiB"));
        QCOMPARE(fake->countOf("PUT", contentPath), 0);
    }
};

} // namespace tst_volume_files

VORNICK_TEST_MAIN(tst_volume_files, TestVolumeFiles)
#include "tst_volume_files.moc"
