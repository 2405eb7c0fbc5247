#pragma once
#include <QDialog>

class QVBoxLayout;

// The frame of the Kubernetes dialogs that show something to look at or choose from (revisions, logs):
// the title as a plain-text heading, the content the subclass adds, `contentWidth` wide (0: as wide as
// the subclass sizes it, within the window), and "Close", which rejects.
class KubernetesViewDialog : public QDialog {
    Q_OBJECT

protected:
    // `closeRole`: the theme role of the "Close" button ("filled" or "text").
    KubernetesViewDialog(const QString& title, int contentWidth, const char* closeRole, QWidget* parent);

    // Puts the content under the heading and "Close" under it; called once. "Close" comes after the content
    // in the focus chain.
    void setContent(QWidget* content);

private:
    const char* closeRole_;
};
