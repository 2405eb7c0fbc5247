/*
 * Tests ComposeVisualEditor, which shows each service draft as a card of fields and gives the
 * drafts back from currentServices. It reports to its callback when a field changes. The cases
 * cover how typed numbers become the draft's units, and how a draft's numbers and restart policy
 * are shown and given back untouched. They also cover how port, volume and environment rows turn
 * into lists and a map, and how cards are added and removed.
 */
#include "features/compose/compose_visual_editor.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/text_field.h"

#include "test_main.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace tst_compose_visual_editor {

namespace {

// Every draft made here has only a name and an image, so its numbers start at 0 and its lists are
// empty.
ComposeServiceDraft draft(const QString& name)
{
    ComposeServiceDraft d;
    d.name = name;
    d.image = "nginx:1.25";
    return d;
}

} // namespace

class TestComposeVisualEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::apply(); }

    // What one typed field gives back in the service.
    void typedFieldToRecord_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("nanoCpus");
        QTest::addColumn<qint64>("memoryLimit");
        QTest::addColumn<qint64>("interval");
        // Cores become nanocores: " 1.5 " is trimmed, and 1.5 × 1,000,000,000 gives 1,500,000,000.
        // Text that is not a number, or is too large, gives 0.
        QTest::newRow("cores 1.5") << "CPU, in cores"
                                   << " 1.5 " << qint64(1'500'000'000) << qint64(0) << qint64(0);
        QTest::newRow("cores abc") << "CPU, in cores"
                                   << "abc" << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("cores too large") << "CPU, in cores"
                                         << "1e300" << qint64(0) << qint64(0) << qint64(0);
        // Megabytes are whole MiB: 512 × 1,048,576 = 536,870,912, and a fraction such as 1.5 gives
        // 0.
        QTest::newRow("memory 512") << "Memory limit, MB"
                                    << "512" << qint64(0) << qint64(536'870'912) << qint64(0);
        QTest::newRow("memory 1.5") << "Memory limit, MB"
                                    << "1.5" << qint64(0) << qint64(0) << qint64(0);
        // Seconds must be whole numbers too, so 1.5 gives 0.
        QTest::newRow("interval 30") << "Interval, sec"
                                     << "30" << qint64(0) << qint64(0) << qint64(30);
        QTest::newRow("interval 1.5") << "Interval, sec"
                                      << "1.5" << qint64(0) << qint64(0) << qint64(0);
    }
    void typedFieldToRecord()
    {
        QFETCH(QString, label);
        QFETCH(QString, typed);
        int reports = 0;
        ComposeVisualEditor editor({draft("web")}, [&reports](const QList<ComposeServiceDraft>&) { ++reports; });
        // Building the editor does not report; only the edit below does.
        QCOMPARE(reports, 0);
        TextField* field = test::field(&editor, label);
        QVERIFY(field);
        field->edit()->setText(typed);
        // Any report counts. The draft is then read back from the editor, not from the callback.
        QVERIFY(reports > 0);
        const ComposeServiceDraft d = editor.currentServices().value(0);
        QTEST(d.nanoCpus, "nanoCpus");
        QTEST(d.memoryLimitBytes, "memoryLimit");
        QTEST(d.healthCheckIntervalSeconds, "interval");
    }

    // A record's numbers and policy as shown, and what they give back untouched.
    void recordToFieldsAndBack()
    {
        ComposeServiceDraft d = draft("api");
        d.nanoCpus = 2'000'000'000;
        // 1,000,000 bytes is under one MiB, so it shows as 0 MB and comes back as 0; 3,145,728
        // bytes is exactly 3 MiB and survives unchanged.
        d.memoryLimitBytes = 1'000'000;
        d.memoryReservationBytes = 3'145'728;
        // Retries are not checked through a field here, but must come back unchanged.
        d.healthCheckRetries = 3;
        ComposeServiceDraft custom = draft("job");
        custom.restart = "on-abort";
        // An empty callback is accepted.
        ComposeVisualEditor editor({d, custom}, {});
        ComposeServiceCard* card = editor.cards().value(0);
        QCOMPARE(test::field(card, "CPU, in cores")->text(), QString("2.0"));
        QCOMPARE(test::field(card, "Memory limit, MB")->text(), QString("0"));
        QCOMPARE(test::field(card, "Memory reservation, MB")->text(), QString("3"));
        // A zero timeout shows as an empty field rather than as 0.
        QCOMPARE(test::field(card, "Timeout, sec")->text(), QString());
        // An empty restart policy shows as "no" yet gives back the empty string. A policy outside
        // the list, such as on-abort, is kept unchanged until another one is picked.
        QCOMPARE(card->findChild<QComboBox*>()->currentText(), QString("no"));
        const QList<ComposeServiceDraft> back = editor.currentServices();
        QCOMPARE(back[0].nanoCpus, 2'000'000'000);
        QCOMPARE(back[0].memoryLimitBytes, 0);
        QCOMPARE(back[0].memoryReservationBytes, 3'145'728);
        QCOMPARE(back[0].healthCheckRetries, 3);
        QCOMPARE(back[0].restart, QString());
        QCOMPARE(back[1].restart, QString("on-abort"));
        QComboBox* policy = editor.cards().value(1)->findChild<QComboBox*>();
        policy->setCurrentText("always");
        QCOMPARE(editor.currentServices()[1].restart, QString("always"));
        // Whole cores still show one decimal place, as with 2.0 above.
        QCOMPARE(ComposeVisualEditor::coresText(1'500'000'000), QString("1.5"));
    }

    // Blank rows and keys drop out, port texts are trimmed, values keep their spaces, a repeated
    // key keeps the later value in the earlier place.
    void rowsToRecord()
    {
        ComposeServiceDraft d = draft("web");
        d.ports = QStringList{"  8080:80  ", "   ", "443:443"};
        d.volumes = QStringList{"data:/var/lib/data"};
        d.environment.insert("MODE", "a");
        // A key of only spaces gets a row (three key fields are counted below) but drops out of
        // the result.
        d.environment.insert("   ", "dropped");
        d.environment.insert(" TOKEN ", "  spaced  ");
        ComposeVisualEditor editor({d}, {});
        ComposeServiceCard* card = editor.cards().value(0);
        const auto envKeys = card->findChildren<QLineEdit*>("envKey");
        const auto envValues = card->findChildren<QLineEdit*>("envValue");
        QCOMPARE(envKeys.size(), 3);
        QToolButton* add = nullptr;
        for (QToolButton* b : card->findChildren<QToolButton*>())
            if (b->accessibleName() == "Add environment variables")
                add = b;
        // The add button is found by its accessible name.
        QVERIFY(add);
        add->click();
        // The new row's fields are the last of their kind in the card.
        QLineEdit* newKey = card->findChildren<QLineEdit*>("envKey").constLast();
        // MODE again: the later value b wins, yet the key keeps its first place, so the keys stay
        // MODE then TOKEN.
        newKey->setText("MODE");
        card->findChildren<QLineEdit*>("envValue").constLast()->setText("b");
        const ComposeServiceDraft back = editor.currentServices().value(0);
        // The blank port row and the spaces around ports are dropped. The key " TOKEN " is
        // trimmed, but its value keeps its spaces.
        QCOMPARE(back.ports, QStringList({"8080:80", "443:443"}));
        QCOMPARE(back.volumes, QStringList({"data:/var/lib/data"}));
        QCOMPARE(back.environment.keys(), QStringList({"MODE", "TOKEN"}));
        QCOMPARE(back.environment.value("MODE"), QString("b"));
        QCOMPARE(back.environment.value("TOKEN"), QString("  spaced  "));

        // Removing a row takes its text out at once.
        ComposeListSection* ports = card->findChildren<ComposeListSection*>().value(0);
        QVERIFY(ports);
        QToolButton* removeFirst = nullptr;
        for (QToolButton* b : ports->findChildren<QToolButton*>())
            if (b->accessibleName() == "Remove row" && !removeFirst)
                removeFirst = b;
        // The first Remove row button belongs to the "  8080:80  " row.
        QTest::mouseClick(removeFirst, Qt::LeftButton);
        QCOMPARE(editor.currentServices().value(0).ports, QStringList({"443:443"}));
    }

    // At least one card; removal only while two or more; a new card starts without a name.
    void cards()
    {
        QList<ComposeServiceDraft> reported;
        // An empty list still gets one card, named web and without an image.
        ComposeVisualEditor editor({}, [&reported](const QList<ComposeServiceDraft>& s) { reported = s; });
        editor.show();
        QCOMPARE(editor.cards().size(), 1);
        QCOMPARE(editor.currentServices()[0].name, QString("web"));
        QCOMPARE(editor.currentServices()[0].image, QString());
        // The only card cannot be removed, so its remove button is hidden.
        QVERIFY(editor.cards()[0]->removeButton()->isHidden());
        test::button(&editor, "Add service")->click();
        // After the add, the callback gets the full list, with the new card's name empty.
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported[1].name, QString());
        QVERIFY(!editor.cards()[0]->removeButton()->isHidden());
        QVERIFY(!editor.cards()[1]->removeButton()->isHidden());
        test::field(editor.cards()[1], "Service name")->edit()->setText("db");
        editor.cards()[0]->removeButton()->click();
        // The report after removal arrives at once. The card list itself is checked with QTRY,
        // since the card may leave only after the event loop runs.
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported[0].name, QString("db"));
        QTRY_COMPARE(editor.cards().size(), 1);
        QVERIFY(editor.cards()[0]->removeButton()->isHidden());
    }
};

} // namespace tst_compose_visual_editor

VORNICK_TEST_MAIN(tst_compose_visual_editor, TestComposeVisualEditor)
#include "tst_compose_visual_editor.moc"
