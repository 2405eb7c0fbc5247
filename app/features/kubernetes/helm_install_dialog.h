#pragma once
#include "platform/file_panels.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The form for installing or upgrading a Helm release from a chart archive: the release name, the
// chosen archive and the values as JSON. The page that opens it runs the review and the install;
// the form only holds the inputs and shows whether a check is running.
class HelmInstallDialog : public QDialog {
    Q_OBJECT

public:
    explicit HelmInstallDialog(QWidget* parent = nullptr);

    QString releaseName() const;
    QString valuesText() const;
    const std::optional<PickedFile>& chart() const { return chart_; }
    // Replaces the chosen archive; the chart button then shows its name.
    void setChart(PickedFile chart);

    // While busy, Cancel, the chart button and Review are disabled and Review reads "Checking…".
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

    QLineEdit* nameEdit() const { return name_; }
    QPlainTextEdit* valuesEdit() const { return values_; }
    QPushButton* chartButton() const { return chartButton_; }
    QPushButton* reviewButton() const { return review_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* name_;
    QPushButton* chartButton_;
    QPlainTextEdit* values_;
    QPushButton* cancel_;
    QPushButton* review_;
    std::optional<PickedFile> chart_;
    bool busy_ = false;
};
