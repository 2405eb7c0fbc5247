#pragma once
#include "models/json.h"
#include "platform/file_panels.h"
#include "widgets/form_dialog.h"

#include <QPointer>
#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The form for installing or upgrading a Helm release from a chart archive: the release name, the
// chosen archive and the values as JSON. "Review" checks, in this order, that an archive was chosen,
// that the values are a JSON object and that the archive holds at most 8 MiB, saying what is wrong in
// a snack bar over the page; then it runs the page's install (the dry run, its review and the install),
// which reads "Checking…" on the button. Closing the form (also during the dry run) installs nothing.
class HelmInstallDialog : public FormDialog {
    Q_OBJECT

public:
    // Charts above this many bytes (8 MiB) are refused before anything is sent.
    static constexpr qint64 maxChartBytes = 8 * 1024 * 1024;

    // What the checks let through.
    struct Inputs {
        QString releaseName; // as typed
        PickedFile chart;
        Json values; // an object
    };
    // The page's install: it may show its review over `dialog` while the dialog lives.
    using Install = std::function<QCoro::Task<Reply>(QPointer<HelmInstallDialog> dialog, Inputs inputs)>;

    explicit HelmInstallDialog(Install install = {}, QWidget* parent = nullptr);

    QString releaseName() const;
    QString valuesText() const;
    const std::optional<PickedFile>& chart() const { return chart_; }
    // Replaces the chosen archive; the chart button then shows its name.
    void setChart(PickedFile chart);

    QLineEdit* nameEdit() const { return name_; }
    QPlainTextEdit* valuesEdit() const { return values_; }
    QPushButton* chartButton() const { return chartButton_; }
    QPushButton* reviewButton() const { return actionButton(); }

private:
    bool validate() override;
    QCoro::Task<Reply> request() override;
    void showFailure(const QString& text) override;

    Install install_;
    QLineEdit* name_;
    QPushButton* chartButton_;
    QPlainTextEdit* values_;
    std::optional<PickedFile> chart_;
    Json checkedValues_;
};
