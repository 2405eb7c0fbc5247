#pragma once
#include <QDialog>

class QVBoxLayout;

// The frame of the Kubernetes dialogs that show something to look at or choose from (revisions, logs):
// the title as a plain-text heading, the content the subclass adds, `contentWidth` wide, and "Close",
// which rejects.
class KubernetesViewDialog : public QDialog {
    Q_OBJECT

protected:
    // `closeRole`: the theme role of the "Close" button ("filled" or "text").
    KubernetesViewDialog(const QString& title, int contentWidth, const char* closeRole, QWidget* parent);

    // Adds a widget to the content, above "Close".
    void addContent(QWidget* widget, int stretch = 0);

private:
    QVBoxLayout* content_;
};
