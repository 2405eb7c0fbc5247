#pragma once
#include "models/compose.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <optional>

class ApiClient;
class ComposeVisualEditor;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class ProgressSpinner;
class SegmentedButtons;

// Writes a new Compose file (no file) or changes a stored one, as YAML text or in the visual editor;
// the control plane turns one into the other. Popped with true after a save; leaving otherwise
// (back, Esc, Alt+Left, another module) asks first once something was edited.
class ComposeEditorScreen : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Visual, Yaml };

    ComposeEditorScreen(ApiClient* client, std::optional<ComposeFile> file, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    bool isBusy() const { return busy_; }
    bool isSaving() const { return saving_; }
    // Whether the name, the text or the services were edited since the page opened.
    bool hasUnsavedEdits() const { return edited_; }
    QLineEdit* nameEdit() const { return name_; }
    QPlainTextEdit* yamlEdit() const { return yaml_; }
    ComposeVisualEditor* visualEditor() const { return visual_; }
    SegmentedButtons* modeControl() const { return modes_; }
    QPushButton* saveButton() const { return save_; }

    QCoro::Task<void> validateYaml();
    QCoro::Task<void> switchToVisual();
    QCoro::Task<void> switchToYaml();
    QCoro::Task<void> save();
    // Asks "Discard unsaved changes?" when something was edited; true when the page may go.
    QCoro::Task<bool> confirmLeave();

    // Whether a YAML text holds a comment (a "#" at a line's start or after white space, outside
    // quotes and block scalars).
    static bool hasYamlComments(const QString& yaml);

    // A failure as lines: an "errors" list in a refusal's JSON body gives one line per element,
    // anything else one line with the failure's text.
    static QStringList extractErrors(std::exception_ptr failure);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setMode(Mode mode);
    void setBusy(bool busy);
    void setSaving(bool saving);
    void setErrors(QStringList errors);
    void setWarnings(QStringList warnings);
    void setError(std::optional<QString> error);
    void showVisualEditor();
    void placeSave();

    ApiClient* client_;
    std::optional<ComposeFile> file_;
    Mode mode_;
    QList<ComposeServiceDraft> visualServices_;
    int visualRevision_ = 0;
    bool saving_ = false;
    bool busy_ = false;
    QStringList errors_;
    QStringList warnings_;
    std::optional<QString> error_;
    bool edited_ = false;
    // The visual editor was made from the YAML text and has reported no change since: switching
    // back or saving then keeps the text as it is, byte for byte.
    bool visualMatchesYaml_ = false;
    bool guardSet_ = false;
    bool settingText_ = false;

    SegmentedButtons* modes_;
    QLineEdit* name_;
    QLabel* errorLine_;
    QFrame* errorsBox_;
    QLabel* errorsText_;
    QFrame* warningsBox_;
    QLabel* warningsText_;
    QStackedLayout* body_;
    QWidget* visualHost_;
    ComposeVisualEditor* visual_ = nullptr;
    QWidget* yamlPage_;
    QPushButton* validate_;
    QPlainTextEdit* yaml_;
    QPushButton* save_;
    ProgressSpinner* saveSpinner_;
};
