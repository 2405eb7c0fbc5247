/*
 * Tests the workload and model-server form dialogs. Each sends its request first as a dry run with
 * ?dryRun=true and shows a review built from the answer. Only when the review is confirmed does it
 * send the same request for real, call the callback it was given and close. The fixture parents
 * each form to a window shown in init and sets WA_DeleteOnClose, so a QPointer to a closed form
 * turns null, and applied counts the callback calls. fake->defer holds requests so tests can
 * inspect the busy form and choose when answers arrive.
 */
#include "api/api_client.h"
#include "features/kubernetes/kubernetes_cluster_screen.h"
#include "features/kubernetes/model_server_form_dialog.h"
#include "features/kubernetes/workload_form_dialog.h"
#include "kubernetes_test_helpers.h"
#include "screen_test.h"
#include "widgets/show_dialog.h"

#include "test_main.h"
#include <QComboBox>
#include <QPushButton>

namespace tst_kubernetes_forms {

namespace {

// A valid dry-run answer whose schedule places 2 on n1; reviews show it as "Estimated placement:
// {n1: 2}".
const FakeJson kDryRun = {{"valid", true}, {"schedule", {{"placements", {{"n1", 2}}}}}};

// An existing deployment for the update form; its gpuResource old.io/gpu is not among the
// resources the test offers.
FakeJson deployment()
{
    return {{"namespace", "shop"}, {"name", "web"}, {"image", "web:1"}, {"ready", 1}, {"replicas", 2},
        {"managed", true}, {"cpu", "500m"}, {"memory", "1Gi"}, {"gpuCount", 1}, {"gpuResource", "old.io/gpu"}};
}

QString review(QDialog* d)
{
    return k8stest::dialogText(d);
}

} // namespace

class TestKubernetesForms : public test::ScreenTest {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    // Times a form's callback ran; reset in init.
    int applied = 0;

    WorkloadFormDialog* workloadForm(std::optional<Json> existing = std::nullopt, QStringList gpus = {})
    {
        // Passes client, cluster id c1, the offered namespaces, the GPU resources, the namespace
        // selected at start, the deployment to update (none for a new one), the callback and the
        // parent window.
        auto* form = new WorkloadFormDialog(
            client, QStringLiteral("c1"), {"default", "shop"}, gpus, QStringLiteral("default"), std::move(existing),
            [this] { ++applied; }, window.get());
        // The form is destroyed on close, so QPointer::isNull shows that it closed.
        form->setAttribute(Qt::WA_DeleteOnClose);
        showDialog(form);
        return form;
    }
    ModelServerFormDialog* modelForm(QStringList gpus = {})
    {
        // Offers the namespaces default and ml, with ml selected at start.
        auto* form = new ModelServerFormDialog(
            client, QStringLiteral("c1"), {"default", "ml"}, gpus, QStringLiteral("ml"), [this] { ++applied; },
            window.get());
        form->setAttribute(Qt::WA_DeleteOnClose);
        showDialog(form);
        return form;
    }

private slots:
    void init()
    {
        startFake();
        // Parent for the forms; resetting it in cleanup deletes any form still open before the
        // fake is torn down.
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        window->show();
        applied = 0;
    }
    void cleanup()
    {
        window.reset();
        tearDown();
    }

    void newDeploymentDryRunThenApply()
    {
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/workloads", kDryRun);
        // Holds the requests until they are released below; the response given at release is the
        // one the form reads.
        auto held = fake->defer("POST", "/api/kubernetes/clusters/{id}/workloads");
        QPointer<WorkloadFormDialog> form = workloadForm();
        QCOMPARE(form->windowTitle(), QStringLiteral("Deploy to Kubernetes"));
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("Namespace"))->currentText(), QStringLiteral("default"));
        // With no GPU resources offered there is no resource choice, and the GPU count field is
        // hidden.
        QVERIFY(!form->findChild<QComboBox*>(QStringLiteral("GPU resource (optional)")));
        QVERIFY(!k8stest::field(form, QStringLiteral("GPU count"))->isVisible());
        // The spaces around the name are trimmed in the request.
        k8stest::field(form, QStringLiteral("Deployment name"))->setText(QStringLiteral(" api "));
        k8stest::field(form, QStringLiteral("Container image"))->setText(QStringLiteral("api:3"));
        // Untouched fields send the defaults: 250m CPU, 512Mi memory, one replica and no GPU.
        QCOMPARE(form->workloadRequest().dump(),
            std::string(R"({"namespace":"default","name":"api","image":"api:3","cpu":"250m","memory":"512Mi",)"
                        R"("replicas":1,"gpuCount":0,"gpuResource":""})"));

        test::button(form, QStringLiteral("Deploy"))->click();
        QTRY_COMPARE(held->count(), 1);
        // While the dry run is held the form is busy: its action reads Saving… and takes no press,
        // and Cancel is disabled.
        QVERIFY(form->isBusy());
        QVERIFY(!test::takesPress(test::button(form, QStringLiteral("Saving…"))));
        QVERIFY(!test::button(form, QStringLiteral("Cancel"))->isEnabled());
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/workloads?dryRun=true"));
        held->release(HttpResponse::json(200, kDryRun));
        QDialog* check = nullptr;
        QTRY_VERIFY((check = k8stest::dialog(QStringLiteral("Review deployment"))));
        // GPU shows the count and then the empty resource name, hence "GPU: 0 " with a trailing
        // space.
        QCOMPARE(review(check),
            QStringLiteral("default/api\nImage: api:3\nReplicas: 1\nCPU: 250m · Memory: 512Mi\n"
                           "GPU: 0 \n\nEstimated placement: {n1: 2}\n"
                           "Kubernetes dry-run validation passed."));
        test::button(check, QStringLiteral("Apply"))->click();
        // Apply sends a new request that is held again; the dry run was released, so the count is
        // back to one.
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/workloads"));
        // The applied request carries the same body as the dry run.
        QCOMPARE(fake->last().body, fake->requestsTo("POST", "/api/*").constFirst().body);
        // A 201 answer calls the callback once and closes the form.
        held->release(HttpResponse::json(201, {{"name", "api"}}));
        QTRY_COMPARE(applied, 1);
        QTRY_VERIFY(form.isNull());
    }

    void updateShowsTheDeployment()
    {
        fake->onJson("PUT", "/api/kubernetes/clusters/{id}/workloads/{ns}/{name}", {{"valid", true}});
        QPointer<WorkloadFormDialog> form = workloadForm(deployment(), {"nvidia.com/gpu"});
        QCOMPARE(form->windowTitle(), QStringLiteral("Update deployment"));
        auto* ns = form->findChild<QComboBox*>(QStringLiteral("Namespace"));
        QCOMPARE(ns->currentText(), QStringLiteral("shop"));
        // Namespace and name identify the deployment, so neither can be changed in an update.
        QVERIFY(!ns->isEnabled());
        QVERIFY(k8stest::field(form, QStringLiteral("Deployment name"))->isReadOnly());
        // A GPU resource no node reports any more is still offered, last.
        auto* gpu = form->findChild<QComboBox*>(QStringLiteral("GPU resource (optional)"));
        // The resource the deployment uses is appended after the offered ones and selected.
        QCOMPARE(gpu->count(), 3);
        QCOMPARE(gpu->itemText(2), QStringLiteral("old.io/gpu"));
        QCOMPARE(gpu->currentText(), QStringLiteral("old.io/gpu"));
        k8stest::field(form, QStringLiteral("Container image"))->setText(QStringLiteral("web:2"));

        test::button(form, QStringLiteral("Update"))->click();
        QDialog* check = nullptr;
        QTRY_VERIFY((check = k8stest::dialog(QStringLiteral("Review update"))));
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/workloads/shop/web?dryRun=true"));
        // The update review adds the current image; the dry-run answer has no schedule, so
        // placement shows {}.
        QCOMPARE(review(check),
            QStringLiteral("shop/web\nCurrent image: web:1\nImage: web:2\nReplicas: 2\n"
                           "CPU: 500m · Memory: 1Gi\nGPU: 1 old.io/gpu\n\n"
                           "Estimated placement: {}\nKubernetes dry-run validation passed."));
        test::button(check, QStringLiteral("Apply"))->click();
        QTRY_COMPARE(applied, 1);
        // Updating sends a PUT to the deployment's own path.
        QCOMPARE(fake->last().method, QByteArray("PUT"));
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/workloads/shop/web"));
    }

    // Numbers that do not read as whole numbers go out as 0 and the review shows them.
    void unreadableNumbersBecomeZero_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("digits") << QStringLiteral("12") << qint64(12);
        // Surrounding spaces are trimmed before reading.
        QTest::newRow("spaces around") << QStringLiteral(" 7 ") << qint64(7);
        QTest::newRow("letters") << QStringLiteral("three") << qint64(0);
        QTest::newRow("fraction") << QStringLiteral("2.5") << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        // Letters, fractions, empty text and a value past the qint64 range all give 0.
        QTest::newRow("too large") << QStringLiteral("99999999999999999999") << qint64(0);
    }
    void unreadableNumbersBecomeZero()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/workloads", kDryRun);
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/ai/ollama", kDryRun);
        WorkloadFormDialog* workload = workloadForm();
        k8stest::field(workload, QStringLiteral("Replicas"))->setText(typed);
        test::button(workload, QStringLiteral("Deploy"))->click();
        QDialog* check = nullptr;
        QTRY_VERIFY((check = k8stest::dialog(QStringLiteral("Review deployment"))));
        // The dry run's JSON carries the number as read.
        QCOMPARE(fake->last().json()["replicas"].dump(), FakeJson(sent).dump());
        QVERIFY(review(check).contains(QStringLiteral("\nReplicas: ") + QString::number(sent) + QLatin1Char('\n')));
        // Neither the review nor the form is confirmed, so nothing beyond the dry run is sent.
        check->reject();
        workload->reject();

        ModelServerFormDialog* model = modelForm();
        k8stest::field(model, QStringLiteral("Model storage (GiB)"))->setText(typed);
        test::button(model, QStringLiteral("Review"))->click();
        QTRY_VERIFY((check = k8stest::dialog(QStringLiteral("Review model service"))));
        // Model storage goes out as storageGi under the same rule.
        QCOMPARE(fake->last().json()["storageGi"].dump(), FakeJson(sent).dump());
        QVERIFY(review(check).contains(QStringLiteral(" · Storage ") + QString::number(sent) + QStringLiteral(" GiB")));
    }

    // "Back" returns to the form with every value kept and the action enabled; nothing is applied.
    void backKeepsEveryValue_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("workload") << false;
        QTest::newRow("model server") << true;
    }
    void backKeepsEveryValue()
    {
        QFETCH(bool, model);
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/workloads", kDryRun);
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/ai/ollama", kDryRun);
        QDialog* form = model ? static_cast<QDialog*>(modelForm({"nvidia.com/gpu"}))
                              : static_cast<QDialog*>(workloadForm(std::nullopt, {"nvidia.com/gpu"}));
        const QString action = model ? QStringLiteral("Review") : QStringLiteral("Deploy");
        const QString title = model ? QStringLiteral("Review model service") : QStringLiteral("Review deployment");
        // Each line edit gets its object name plus " typed", which gives every field a distinct
        // value to compare after Back.
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            edit->setText(edit->objectName() + QStringLiteral(" typed"));
        // Index 1 moves both boxes off their starting choices, so a reset would show.
        form->findChild<QComboBox*>(QStringLiteral("GPU resource (optional)"))->setCurrentIndex(1);
        form->findChild<QComboBox*>(QStringLiteral("Namespace"))->setCurrentIndex(1);
        const auto request = [&] {
            return model ? static_cast<ModelServerFormDialog*>(form)->modelServiceRequest()
                         : static_cast<WorkloadFormDialog*>(form)->workloadRequest();
        };
        // The request as built before review, compared with the one rebuilt after Back.
        const Json before = request();

        test::button(form, action)->click();
        QDialog* check = nullptr;
        QTRY_VERIFY((check = k8stest::dialog(title)));
        test::button(check, QStringLiteral("Back"))->click();
        // The action button gets its text back only when the form is no longer busy, so the test
        // waits until it exists and is enabled.
        QTRY_VERIFY(test::button(form, action) && test::button(form, action)->isEnabled());
        QVERIFY(form->isVisible());
        QCOMPARE(request().dump(), before.dump());
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            QCOMPARE(edit->text(), edit->objectName() + QStringLiteral(" typed"));
        // Back sends nothing, so the dry run stays the only request.
        QCOMPARE(fake->requests.size(), 1); // the dry run only
        QCOMPARE(applied, 0);
    }

    // Closing the form while the dry run runs shows no review and applies nothing.
    void closedDuringDryRunAppliesNothing_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("workload") << false;
        QTest::newRow("model server") << true;
    }
    void closedDuringDryRunAppliesNothing()
    {
        QFETCH(bool, model);
        // Holds every POST, so the dry run is still pending when the form closes.
        auto held = fake->defer("POST", "/api/*");
        QPointer<QDialog> form = model ? static_cast<QDialog*>(modelForm()) : static_cast<QDialog*>(workloadForm());
        test::button(form, model ? QStringLiteral("Review") : QStringLiteral("Deploy"))->click();
        QTRY_COMPARE(held->count(), 1);
        // Escape rejects the dialog, and WA_DeleteOnClose then destroys the form.
        QTest::keyClick(form, Qt::Key_Escape); // a click outside
        QTRY_VERIFY(form.isNull());
        // Waits until the client has read the released answer, so the checks below run after it
        // arrived.
        test::AnswerWatch watch(client);
        held->release(HttpResponse::json(200, kDryRun));
        QVERIFY(watch.waitFor(1));
        QVERIFY(!k8stest::dialog(QStringLiteral("Review deployment")));
        QVERIFY(!k8stest::dialog(QStringLiteral("Review model service")));
        QCOMPARE(fake->requests.size(), 1);
        QCOMPARE(applied, 0);
    }

    void refusedDryRunStaysInTheForm()
    {
        // The server refuses the dry run with a 422 and an error text.
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/workloads", {{"error", "image is required"}}, 422);
        WorkloadFormDialog* form = workloadForm();
        test::button(form, QStringLiteral("Deploy"))->click();
        // The error appears as a snack message on the form, which stays open with its action
        // usable again.
        QTRY_COMPARE(k8stest::snack(form), QStringLiteral("ApiException(422): image is required"));
        QTRY_VERIFY(test::button(form, QStringLiteral("Deploy"))->isEnabled());
        QVERIFY(form->isVisible());
        QVERIFY(!k8stest::dialog(QStringLiteral("Review deployment")));
    }

    void modelServerDefaultsAndReview()
    {
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/ai/ollama", kDryRun);
        auto held = fake->defer("POST", "/api/kubernetes/clusters/{id}/ai/ollama");
        QPointer<ModelServerFormDialog> form = modelForm({"nvidia.com/gpu"});
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("Namespace"))->currentText(), QStringLiteral("ml"));
        // Even with a GPU resource offered, the form starts on CPU only.
        QCOMPARE(form->findChild<QComboBox*>(QStringLiteral("GPU resource (optional)"))->currentText(),
            QStringLiteral("CPU only"));
        // Defaults are the name ollama, an empty model, 2 CPUs, 4Gi memory, 20 GiB storage and no
        // GPU.
        QCOMPARE(form->modelServiceRequest().dump(),
            std::string(R"({"namespace":"ml","name":"ollama","model":"","cpu":"2","memory":"4Gi",)"
                        R"("storageGi":20,"gpuResource":"","gpuCount":0})"));
        test::button(form, QStringLiteral("Review"))->click();
        QTRY_COMPARE(held->count(), 1);
        // While checking, the action button reads Checking….
        QVERIFY(test::button(form, QStringLiteral("Checking…")));
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/ai/ollama?dryRun=true"));
        held->release(HttpResponse::json(200, kDryRun));
        QDialog* check = nullptr;
        QTRY_VERIFY((check = k8stest::dialog(QStringLiteral("Review model service"))));
        // The empty model leaves nothing after the separator on the first line.
        QCOMPARE(review(check),
            QStringLiteral("ml/ollama · \nCPU 2 · RAM 4Gi · Storage 20 GiB\nGPU 0 \n"
                           "Estimated placement: {n1: 2}\n\n"
                           "The model will download before the service becomes ready."));
        // Deploy on the review sends the real request, which is held again.
        test::button(check, QStringLiteral("Deploy"))->click();
        QTRY_COMPARE(held->count(), 1);
        QVERIFY(fake->received("/api/kubernetes/clusters/c1/ai/ollama"));
        held->release(HttpResponse::json(201, FakeJson::object()));
        QTRY_COMPARE(applied, 1);
        QTRY_VERIFY(form.isNull());
    }

    void modelServerScheduleNotAnObject()
    {
        // schedule is a string rather than an object, so no review can be built from it.
        fake->onJson("POST", "/api/kubernetes/clusters/{id}/ai/ollama", {{"schedule", "soon"}});
        ModelServerFormDialog* form = modelForm();
        test::button(form, QStringLiteral("Review"))->click();
        // An error snack appears in place of the review; the form stays usable and only the dry
        // run was sent.
        QTRY_VERIFY(!k8stest::snack(form).isEmpty());
        QVERIFY(!k8stest::dialog(QStringLiteral("Review model service")));
        QVERIFY(test::button(form, QStringLiteral("Review"))->isEnabled());
        QCOMPARE(fake->requests.size(), 1);
    }

    // A Deployment whose text values are of another type does not open the form: the page says why.
    void updateFormDoesNotOpenForUnreadableDeployment()
    {
        FakeJson broken = deployment();
        // A number where the image text is expected.
        broken["image"] = 5;
        fake->onJson("GET", "/api/kubernetes/clusters/{id}/overview",
            {{"namespaces", {"shop"}}, {"deployments", FakeJson::array({broken})}});
        // Built on the stack with the window as parent, so the screen is destroyed when the test
        // returns.
        KubernetesClusterScreen screen(client, {{"id", "c1"}, {"name", "prod"}}, true, window.get());
        screen.show();
        QToolButton* actions = nullptr;
        QTRY_VERIFY((actions = screen.findChild<QToolButton*>(QStringLiteral("deploymentActions"))));
        QVERIFY(k8stest::choose(actions, QStringLiteral("Update")));
        // Choosing Update reports the type_error on the screen instead of opening the form.
        QTRY_VERIFY(k8stest::snack(&screen).contains(QStringLiteral("type_error")));
        QVERIFY(!k8stest::dialog(QStringLiteral("Update deployment")));
    }
};

} // namespace tst_kubernetes_forms

VORNICK_TEST_MAIN(tst_kubernetes_forms, TestKubernetesForms)
#include "tst_kubernetes_forms.moc"
