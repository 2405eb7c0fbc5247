/*
 * Checks that showDialogDisposing shows a dialog over a widget and yields the dialog's result
 * code. The first case closes the dialog by accept or by Escape. It then requires that the
 * awaiting coroutine can still read the dialog's child field when it resumes, and that the dialog
 * and the field are deleted only once the event loop runs. The second case deletes the dialog
 * after the call but before awaiting, and requires Rejected as the result.
 */
#include "features/kubernetes/show_dialog_disposing.h"
#include "test_support.h"

#include "test_main.h"
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tst_show_dialog_disposing {

class TestShowDialogDisposing : public QObject {
    Q_OBJECT

private slots:
    // The caller reads the fields right after the result; the dialog goes once the event loop runs.
    void fieldsReadableAfterResultThenReleased_data()
    {
        // Each row pairs a way of closing the dialog with the QDialog result code the coroutine
        // must return.
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("expected");
        QTest::newRow("accepted") << true << int(QDialog::Accepted);
        QTest::newRow("dismissed") << false << int(QDialog::Rejected);
    }
    void fieldsReadableAfterResultThenReleased()
    {
        QFETCH(bool, accept);
        QFETCH(int, expected);
        QWidget window;
        auto* page = new QWidget(&window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(page);
        window.show();

        // The dialog is parented to the inner page, not the window, so that the parent check below
        // proves that showing it moves it up to the top-level window.
        auto* dialog = new QDialog(page);
        auto* field = new QLineEdit(dialog);
        // Guarded pointers become null when their objects are deleted, which is how the test sees
        // the deferred release.
        QPointer<QDialog> watch(dialog);
        QPointer<QLineEdit> watchField(field);

        int result = -1;
        QString read;
        bool done = false;
        // Results go out through pointers to the test's locals; the task runs up to the co_await
        // as soon as it is called, so the dialog is already shown when the call returns.
        auto caller = [](QWidget* context, QDialog* d, QLineEdit* f, int* r, QString* text,
                          bool* finished) -> QCoro::Task<void> {
            *r = co_await showDialogDisposing(context, d);
            *text = f->text(); // still alive here
            *finished = true;
        };
        auto running = caller(page, dialog, field, &result, &read, &done);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), &window); // covers the whole window, not only the page
        field->setText(QStringLiteral("typed"));
        if (accept)
            dialog->accept();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        // No event-loop turn has happened yet, so closing the dialog must have resumed the
        // coroutine directly, and it must have read the field before any deletion.
        QVERIFY(done);
        QCOMPARE(result, expected);
        QCOMPARE(read, QStringLiteral("typed"));
        // QTRY_VERIFY spins the event loop, which a deferred deletion needs; the field goes with
        // the dialog as its child, so no wait is needed for it.
        QTRY_VERIFY(watch.isNull());
        QVERIFY(watchField.isNull());
    }

    void dialogDestroyedFirstCountsAsDismissed()
    {
        QWidget window;
        window.show();
        auto* dialog = new QDialog(&window);
        const int result = [&] {
            // The task starts before the deletion, so the dialog is already shown and watched when
            // it dies; a dialog destroyed this way must count as dismissed.
            auto task = showDialogDisposing(&window, dialog);
            delete dialog;
            return test::await(std::move(task));
        }();
        QCOMPARE(result, int(QDialog::Rejected));
    }
};

} // namespace tst_show_dialog_disposing

VORNICK_TEST_MAIN(tst_show_dialog_disposing, TestShowDialogDisposing)
#include "tst_show_dialog_disposing.moc"
