/*
 * Tests the variable-group screen and its editor against the fake. It covers local chip filtering,
 * a failed load, the PATCH and POST bodies sent by the edit and create dialog, delete with
 * confirmation, and the editor's row handling on its own. group and variable build the JSON for
 * canned responses and for expected request bodies, with a variable's value stored under
 * "default". titles reads each list row's TitleRole, and cleanup deletes the screen before
 * tearDown.
 */
#include "api/api_client.h"
#include "features/compose/dense_row_list.h"
#include "features/compose/env_var_group_dialog.h"
#include "features/compose/env_var_groups_screen.h"
#include "features/compose/env_variable_editor.h"
#include "screen_test.h"
#include "test_main.h"
#include "test_support.h"
#include "theme/app_theme.h"
#include "widgets/confirm_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_env_var_groups {

namespace {

FakeJson group(const char* id, const char* name, const char* environment, FakeJson variables = FakeJson::array())
{
    return {{"id", id}, {"name", name}, {"environment", environment}, {"variables", variables},
        {"createdAt", "2026-12-01T10:00:00Z"}, {"updatedAt", "2026-12-01T10:00:00Z"}};
}

FakeJson variable(const char* key, const char* value, const char* label = "", bool secret = false)
{
    return {{"key", key}, {"label", label}, {"default", value}, {"secret", secret}};
}

using test::shown;

} // namespace

class TestEnvVarGroups : public test::ScreenTest {
    Q_OBJECT

    EnvVarGroupsScreen* screen = nullptr;

    void open()
    {
        screen = new EnvVarGroupsScreen(client);
        screen->resize(1024, 700);
        screen->show();
    }
    QStringList titles() const
    {
        QStringList out;
        for (int r = 0; r < screen->list()->model()->rowCount(); ++r)
            out << screen->list()->model()->index(r, 0).data(DenseRowModel::TitleRole).toString();
        return out;
    }

private slots:
    void initTestCase() { AppTheme::apply(); }
    void init() { startFake(); }
    void cleanup()
    {
        delete screen;
        screen = nullptr;
        tearDown();
    }

    // Known environments are capitalised in the subtitle, so staging becomes Staging, and the
    // count includes secrets, so db reads 2 variable(s). Chips filter the loaded list in place:
    // one GET covers every click, an empty result shows the empty text, and clicking the checked
    // chip again leaves it checked.
    void chipsFilterWithoutRequest()
    {
        fake->onJson("GET", "/api/env-var-groups",
            {group("g1", "db", "staging", {variable("A", "1"), variable("S", "x", "", true)}),
                group("g2", "edge", "qa-lab", {variable("B", "2")})});
        open();
        QTRY_COMPARE(titles(), (QStringList{"db", "edge"}));
        const QModelIndex first = screen->list()->model()->index(0, 0);
        QCOMPARE(first.data(DenseRowModel::SubtitleRole).toString(), QStringLiteral("Staging • 2 variable(s)"));
        // An environment outside the four shows as it is, with the outline dot.
        QCOMPARE(screen->list()->model()->index(1, 0).data(DenseRowModel::SubtitleRole).toString(),
            QStringLiteral("qa-lab • 1 variable(s)"));
        QCOMPARE(screen->list()->rows()->row(1).leadingColor, AppTheme::current().colors.outline);

        screen->chip("Production")->click();
        QCOMPARE(titles(), QStringList{});
        QVERIFY(test::showsText(screen, "No environment variable groups yet."));
        screen->chip("Staging")->click();
        QCOMPARE(titles(), QStringList{"db"});
        screen->chip("Staging")->click();
        QVERIFY(screen->chip("Staging")->isChecked());
        screen->chip("All")->click();
        QCOMPARE(titles(), (QStringList{"db", "edge"}));
        QCOMPARE(fake->countOf("GET", "/api/env-var-groups"), 1);
    }

    void failedLoadShowsLineAndCreateStillWorks()
    {
        // A 503 with a text body shows as ApiException(503): down, and the create button stays
        // available.
        fake->on("GET", "/api/env-var-groups", HttpResponse::text(503, "down"));
        open();
        QTRY_VERIFY(test::showsText(screen, "Failed to load: ApiException(503): down"));
        QVERIFY(test::button(screen, "New variable group"));
    }

    void saveKeepsLabelsAndValueSpaces()
    {
        fake->onJson("GET", "/api/env-var-groups",
            FakeJson::array({group("g1", "db", "other-env",
                {variable("HOST", " a b ", "Database host"), variable("PASS", "pw", "", true)})}));
        fake->onJson("PATCH", "/api/env-var-groups/g1", group("g1", "db", "other-env"));
        open();
        QTRY_COMPARE(titles(), QStringList{"db"});
        screen->openEdit(screen->shownGroups().first());
        QTRY_VERIFY(shown<EnvVarGroupDialog>(screen));
        EnvVarGroupDialog* dialog = shown<EnvVarGroupDialog>(screen);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit variable group"));
        EnvVariableEditor* editor = dialog->editor();
        QCOMPARE(editor->rowCount(), 2);
        // PASS is secret, so its value field starts in password mode.
        QCOMPARE(editor->valueField(1)->echoMode(), QLineEdit::Password);
        // Of the two added rows, the one whose name is only spaces is dropped along with its
        // value. " PORT " is trimmed to PORT, but its value " 80" keeps the space, just as HOST
        // keeps " a b ".
        editor->add();
        editor->nameField(2)->setText("  ");
        editor->valueField(2)->setText("lost");
        editor->add();
        editor->nameField(3)->setText(" PORT ");
        editor->valueField(3)->setText(" 80");
        test::button(dialog, "Save")->click();
        QTRY_COMPARE(fake->countOf("PATCH", "/api/env-var-groups/g1"), 1);
        const FakeJson body = fake->requestsTo("PATCH", "/api/env-var-groups/g1").first().json();
        QCOMPARE(body["name"], FakeJson("db"));
        // An environment outside the four is kept unless another is chosen.
        QCOMPARE(body["environment"], FakeJson("other-env"));
        QCOMPARE(body["variables"],
            (FakeJson{variable("HOST", " a b ", "Database host"), variable("PASS", "pw", "", true),
                variable("PORT", " 80")}));
        // A successful save closes the dialog and reloads the list, which is the second GET.
        QTRY_VERIFY(!shown<EnvVarGroupDialog>(screen));
        QTRY_COMPARE(fake->countOf("GET", "/api/env-var-groups"), 2);
    }

    // A new group's environment box starts at development. A name of only spaces is refused before
    // any request is sent, and environment index 3 maps to production, as the POST body shows. A
    // 409 keeps the dialog open with the typed name and shows the error text.
    void blankNameAndFailedSaveStayOpen()
    {
        fake->onJson("GET", "/api/env-var-groups", FakeJson::array());
        fake->on("POST", "/api/env-var-groups", HttpResponse::text(409, "exists"));
        open();
        QTRY_VERIFY(test::showsText(screen, "No environment variable groups yet."));
        test::button(screen, "New variable group")->click();
        QTRY_VERIFY(shown<EnvVarGroupDialog>(screen));
        EnvVarGroupDialog* dialog = shown<EnvVarGroupDialog>(screen);
        QCOMPARE(dialog->environmentBox()->currentData().toString(), QStringLiteral("development"));
        dialog->nameField()->edit()->setText("   ");
        test::button(dialog, "Save")->click();
        QTRY_VERIFY(test::showsText(dialog, "Name is required."));
        QCOMPARE(fake->countOf("POST", "/api/env-var-groups"), 0);
        dialog->nameField()->edit()->setText("web");
        dialog->environmentBox()->setCurrentIndex(3);
        test::button(dialog, "Save")->click();
        QTRY_VERIFY(test::showsText(dialog, "Failed to save: ApiException(409): exists"));
        QCOMPARE(fake->requestsTo("POST", "/api/env-var-groups").first().json(),
            (FakeJson{{"name", "web"}, {"environment", "production"}, {"variables", FakeJson::array()}}));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("web"));
    }

    void deleteConfirmsThenReloads()
    {
        fake->onJson("GET", "/api/env-var-groups", FakeJson::array({group("g1", "db", "production")}));
        fake->on("DELETE", "/api/env-var-groups/g1", HttpResponse::empty(204));
        open();
        QTRY_COMPARE(titles(), QStringList{"db"});
        // actionRect(0, 0) is the first action area of row 0, the delete bin. Clicking its centre
        // opens a confirm dialog titled with the quoted group name, and the 204 delete is followed
        // by a second GET.
        const QRect bin = screen->list()->actionRect(0, 0);
        QTest::mouseClick(screen->list()->viewport(), Qt::LeftButton, {}, bin.center());
        QTRY_VERIFY(shown<ConfirmDialog>(screen));
        QCOMPARE(shown<ConfirmDialog>(screen)->windowTitle(), QStringLiteral("Delete \"db\"?"));
        test::button(shown<ConfirmDialog>(screen), "Delete")->click();
        QTRY_COMPARE(fake->countOf("DELETE", "/api/env-var-groups/g1"), 1);
        QTRY_COMPARE(fake->countOf("GET", "/api/env-var-groups"), 2);
    }

    // The editor is built alone with three rows. Removing row 1 moves C up to index 1, and each
    // click of the secret toggle flips both the echo mode and the tooltip. Removing index 0 twice
    // clears the two remaining rows and leaves the empty text.
    void editorRowsRemoveAndSecret()
    {
        EnvVariableEditor editor(
            {EnvVariable{"A", "", "1", false}, EnvVariable{"B", "", "2", false}, EnvVariable{"C", "", "3", false}});
        editor.show();
        editor.removeButton(1)->click();
        QCOMPARE(editor.rowCount(), 2);
        QCOMPARE(editor.nameField(0)->text(), QStringLiteral("A"));
        QCOMPARE(editor.nameField(1)->text(), QStringLiteral("C"));
        editor.secretToggle(0)->click();
        QCOMPARE(editor.valueField(0)->echoMode(), QLineEdit::Password);
        QCOMPARE(editor.secretToggle(0)->toolTip(), QStringLiteral("Marked as secret"));
        editor.secretToggle(0)->click();
        QCOMPARE(editor.valueField(0)->echoMode(), QLineEdit::Normal);
        QCOMPARE(editor.secretToggle(0)->toolTip(), QStringLiteral("Mark as secret"));
        editor.removeButton(0)->click();
        editor.removeButton(0)->click();
        QVERIFY(test::showsText(&editor, "No variables yet."));
    }
};

} // namespace tst_env_var_groups

VORNICK_TEST_MAIN(tst_env_var_groups, TestEnvVarGroups)
#include "tst_env_var_groups.moc"
