/*
 * Edits a Compose file either as YAML text or in the visual editor, with the control plane parsing
 * YAML into services and rendering services back into YAML. busy_ locks the mode control and
 * Validate while a parse or render runs, and saving_ allows only one save at a time.
 * visualMatchesYaml_ lets a switch back to YAML, or a save, reuse the text unchanged when the
 * visual editor reported no edit. edited_ feeds the leave guard, which is installed on the first
 * show. Every coroutine re-checks its QPointer after each await, because the page may have been
 * destroyed meanwhile.
 */
#include "features/compose/compose_editor_screen.h"

#include "api/api_exception.h"
#include "api/compose_api.h"
#include "api/run_detached.h"
#include "features/compose/compose_visual_editor.h"
#include "models/json.h"
#include "theme/app_text.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/field_checks.h"
#include "widgets/flush_column.h"
#include "widgets/page_navigator.h"
#include "widgets/press_guard.h"
#include "widgets/progress_spinner.h"
#include "widgets/segmented_buttons.h"
#include "widgets/show_dialog.h"
#include "widgets/snack_bar.h"
#include "widgets/text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace compose_editor_screen {
namespace {

// Fixed ARGB colours, independent of the theme: one for the save error line, one as the base of
// the warnings tint.
const QColor failedColor = QColor::fromRgba(0xFFF0625A);
const QColor warningColor = QColor::fromRgba(0xFFE0A93B);

// Each line gets a bullet prefix and the lines are joined with newlines. An empty list gives an
// empty string.
QString bullets(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out.append(QStringLiteral("• ") + line);
    return out.join(QLatin1Char('\n'));
}

// A titled box of bullet lines.
QFrame* messageBox(const QString& title, const QColor& background, const QColor& text, QLabel** body, QWidget* parent)
{
    // The object-name selector limits the background and rounding to this frame. Without it, the
    // rule would also match the QLabel children, since QLabel is a QFrame. HexArgb keeps the
    // alpha, which the 12 % warning tint needs.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setStyleSheet(QStringLiteral("QFrame#messageBox { background: %1; border-radius: 8px; }")
                           .arg(background.name(QColor::HexArgb)));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    layout->addWidget(AppText::label(title, AppText::titleSmall().withColor(text), box));
    *body = AppText::label(QString(), AppText::bodyMedium().withColor(text), box);
    (*body)->setTextFormat(Qt::PlainText);
    (*body)->setWordWrap(true);
    (*body)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(*body);
    box->hide();
    return box;
}

} // namespace
} // namespace compose_editor_screen

// An existing file opens in YAML mode and a new file opens in Visual mode.
ComposeEditorScreen::ComposeEditorScreen(ApiClient* client, std::optional<ComposeFile> file, QWidget* parent)
    : QWidget(parent)
    , client_(client)
    , file_(std::move(file))
    , mode_(file_ ? Mode::Yaml : Mode::Visual)
{
    const ColorScheme& c = AppTheme::current().colors;
    auto* layout = flushColumn(this);
    auto* bar
        = new AppBar(this, file_ ? QStringLiteral("Edit ") + file_->name : QStringLiteral("New Compose file"), true);
    modes_ = new SegmentedButtons({{QStringLiteral("visual"), QStringLiteral("Visual"), AppIcons::Ref("dashboard")},
                                      {QStringLiteral("yaml"), QStringLiteral("YAML"), AppIcons::Ref("code")}},
        mode_ == Mode::Visual ? QStringLiteral("visual") : QStringLiteral("yaml"), bar);
    bar->addTrailing(modes_);
    layout->addWidget(bar);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 12, 16, 0);
    content->setSpacing(12);
    auto* nameField = new TextField(QStringLiteral("Stack name"), this);
    name_ = nameField->edit();
    name_->setPlaceholderText(QStringLiteral("e.g. blog-platform"));
    // The initial texts are set before the change signals are connected below, so filling them
    // does not mark the page as edited.
    name_->setText(file_ ? file_->name : QString());
    content->addWidget(nameField);

    errorLine_ = AppText::label(QString(), AppText::bodyMedium().withColor(compose_editor_screen::failedColor), this);
    errorLine_->setObjectName(QStringLiteral("saveError"));
    errorLine_->setTextFormat(Qt::PlainText);
    errorLine_->setWordWrap(true);
    errorLine_->hide();
    content->addWidget(errorLine_);

    errorsBox_ = compose_editor_screen::messageBox(QStringLiteral("Validation errors"),
        c.errorContainer.isValid() ? c.errorContainer : c.error,
        c.errorContainer.isValid() ? c.onErrorContainer : c.onError, &errorsText_, this);
    content->addWidget(errorsBox_);
    // The warnings box uses the fixed warning colour at 12 % opacity as its background, with the
    // theme's onSurface for the text.
    QColor warningTint = compose_editor_screen::warningColor;
    warningTint.setAlphaF(0.12f);
    warningsBox_ = compose_editor_screen::messageBox(
        QStringLiteral("Unsupported or conflicting settings"), warningTint, c.onSurface, &warningsText_, this);
    content->addWidget(warningsBox_);

    auto* bodyHost = new QWidget(this);
    // The stacked layout holds the visual host and the YAML page. The visual editor itself is
    // built only by showVisualEditor.
    body_ = new QStackedLayout(bodyHost);
    visualHost_ = new QWidget(bodyHost);
    auto* visualLayout = new QVBoxLayout(visualHost_);
    visualLayout->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(visualHost_);

    yamlPage_ = new QWidget(bodyHost);
    auto* yamlLayout = new QVBoxLayout(yamlPage_);
    yamlLayout->setContentsMargins(0, 0, 0, 16);
    yamlLayout->setSpacing(4);
    auto* validateRow = new QHBoxLayout;
    validateRow->addStretch(1);
    validate_ = new QPushButton(QStringLiteral("Validate"), yamlPage_);
    AppTheme::setRole(validate_, "text");
    validate_->setIcon(AppIcons::icon(AppIcons::Ref("check_circle"), c.primary));
    validate_->setIconSize(QSize(18, 18));
    validateRow->addWidget(validate_);
    yamlLayout->addLayout(validateRow);
    yaml_ = new QPlainTextEdit(yamlPage_);
    yaml_->setObjectName(QStringLiteral("yamlText"));
    yaml_->setAccessibleName(QStringLiteral("Compose YAML"));
    yaml_->setFont(AppText::mono(13).font);
    yaml_->setPlaceholderText(QStringLiteral("services:\n  web:\n    image: nginx:latest\n"));
    yaml_->setLineWrapMode(QPlainTextEdit::NoWrap);
    yaml_->setTabChangesFocus(true);
    yaml_->setPlainText(file_ ? file_->content : QString());
    yamlLayout->addWidget(yaml_, 1);
    body_->addWidget(yamlPage_);
    content->addWidget(bodyHost, 1);
    layout->addLayout(content, 1);
    // Room under the text so that the floating Save never covers its last lines.
    layout->addSpacing(72);

    // Save is a child of the page but not in any layout. placeSave floats it at the bottom-right
    // on every show and resize.
    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("saveButton"));
    AppTheme::setRole(save_, "filled");
    save_->setIcon(AppIcons::icon(AppIcons::Ref("save"), c.onPrimary));
    save_->setIconSize(QSize(18, 18));
    save_->setMinimumHeight(48);
    // The spinner is a child of the button and stands in for its icon while a save runs.
    saveSpinner_ = new ProgressSpinner(16, save_);
    saveSpinner_->setColor(c.onSurfaceVariant);
    saveSpinner_->hide();

    // A new file starts the visual editor with the empty visualServices_ list.
    if (mode_ == Mode::Visual)
        showVisualEditor();
    body_->setCurrentWidget(mode_ == Mode::Visual ? visualHost_ : yamlPage_);

    // textEdited fires only for user edits, not for setText.
    connect(name_, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(yaml_, &QPlainTextEdit::textChanged, this, [this] {
        // settingText_ is true only while switchToYaml writes rendered text, so that write does
        // not count as a user edit.
        if (!settingText_)
            edited_ = true;
    });
    // The control is first put back to the current mode. A successful switch then moves it through
    // setMode, so a failed or cancelled switch never leaves the control showing the wrong mode.
    connect(modes_, &SegmentedButtons::valueChanged, this, [this](const QString& value) {
        // The control shows the mode the page is in; a switch moves it once it succeeded.
        modes_->setValue(mode_ == Mode::Visual ? QStringLiteral("visual") : QStringLiteral("yaml"));
        if (value == QLatin1String("yaml") && mode_ != Mode::Yaml)
            runDetached(switchToYaml());
        else if (value == QLatin1String("visual") && mode_ != Mode::Visual)
            runDetached(switchToVisual());
    });
    connect(validate_, &QPushButton::clicked, this, [this] { runDetached(validateYaml()); });
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
}

void ComposeEditorScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeSave();
    // The leave guard is installed once, at the first show that finds a navigator. During the
    // constructor the page is not yet inside one.
    if (guardSet_)
        return;
    if (PageNavigator* navigator = PageNavigator::of(this)) {
        guardSet_ = true;
        QPointer<ComposeEditorScreen> self(this);
        // The guard captures a QPointer: if the page is already gone, leaving is allowed without
        // asking.
        navigator->setLeaveGuard(this, [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            auto ask = self->confirmLeave();
            co_return co_await std::move(ask);
        });
    }
}

void ComposeEditorScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSave();
}

void ComposeEditorScreen::placeSave()
{
    // The button is at least 112 by 48 pixels and sits 16 pixels from the right and bottom edges.
    // The 16-pixel spinner is centred vertically; for a 48-pixel button, y = (48 − 16) / 2 = 16.
    // raise keeps the button above the content it overlaps.
    save_->resize(save_->sizeHint().expandedTo(QSize(112, 48)));
    save_->move(width() - save_->width() - 16, height() - save_->height() - 16);
    saveSpinner_->move(22, (save_->height() - 16) / 2);
    save_->raise();
}

void ComposeEditorScreen::showVisualEditor()
{
    // Each switch into visual mode starts a fresh editor from the services it brought.
    if (visual_) {
        visual_->hide();
        visual_->deleteLater();
    }
    QPointer<ComposeEditorScreen> self(this);
    visual_ = new ComposeVisualEditor(
        visualServices_,
        [self](const QList<ComposeServiceDraft>& services) {
            if (!self)
                return;
            self->visualServices_ = services;
            self->visualMatchesYaml_ = false;
            self->edited_ = true;
        },
        visualHost_);
    // The revision in the object name tells each freshly built editor apart from the one it
    // replaced.
    visual_->setObjectName(QStringLiteral("visualEditor") + QString::number(visualRevision_));
    visualHost_->layout()->addWidget(visual_);
}

void ComposeEditorScreen::setMode(Mode mode)
{
    mode_ = mode;
    modes_->setValue(mode == Mode::Visual ? QStringLiteral("visual") : QStringLiteral("yaml"));
    body_->setCurrentWidget(mode == Mode::Visual ? visualHost_ : yamlPage_);
    // The error and warning boxes show only in YAML mode. Their lists are kept while in Visual
    // mode and reappear on return.
    errorsBox_->setVisible(mode == Mode::Yaml && !errors_.isEmpty());
    warningsBox_->setVisible(mode == Mode::Yaml && !warnings_.isEmpty());
}

void ComposeEditorScreen::setBusy(bool busy)
{
    busy_ = busy;
    // Busy locks only the mode control and Validate. Save is governed separately by setSaving.
    modes_->setEnabled(!busy);
    validate_->setEnabled(!busy);
}

void ComposeEditorScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
    if (saving) {
        // A transparent 18 × 18 icon replaces the save icon so the button keeps its size while the
        // spinner shows in the icon's place.
        QPixmap blank(18, 18);
        blank.fill(Qt::transparent);
        save_->setIcon(QIcon(blank));
    } else {
        save_->setIcon(AppIcons::icon(AppIcons::Ref("save"), AppTheme::current().colors.onPrimary));
    }
    saveSpinner_->setVisible(saving);
}

void ComposeEditorScreen::setErrors(QStringList errors)
{
    errors_ = std::move(errors);
    errorsText_->setText(compose_editor_screen::bullets(errors_));
    errorsBox_->setVisible(mode_ == Mode::Yaml && !errors_.isEmpty());
}

void ComposeEditorScreen::setWarnings(QStringList warnings)
{
    warnings_ = std::move(warnings);
    warningsText_->setText(compose_editor_screen::bullets(warnings_));
    warningsBox_->setVisible(mode_ == Mode::Yaml && !warnings_.isEmpty());
}

void ComposeEditorScreen::setError(std::optional<QString> error)
{
    error_ = std::move(error);
    errorLine_->setText(error_.value_or(QString()));
    // nullopt clears the text and hides the line.
    errorLine_->setVisible(error_.has_value());
}

bool ComposeEditorScreen::hasYamlComments(const QString& yaml)
{
    // A "#" starts a comment at the start of a line or after white space, outside quotes and
    // outside a block scalar ("|" or ">") whose lines are indented deeper than its key.
    static const QRegularExpression blockStart(QStringLiteral(R"((^|[:\-]\s+|^\s*)[|>][+-]?[1-9]?[+-]?\s*(#.*)?$)"));
    // Example: "  cmd: |" sets blockIndent to 2. Blank lines and lines indented deeper than 2 are
    // then skipped, so "    # x" inside the block is not a comment. The first line at indent 2 or
    // less ends the block and is scanned normally.
    int blockIndent = -1; // the key's indent while inside a block scalar
    for (const QString& line : yaml.split(QLatin1Char('\n'))) {
        qsizetype indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        // A line holding only a carriage return after white space also counts as blank, so CRLF
        // text behaves like LF text.
        const bool blank = indent == line.size() || (line[indent] == u'\r' && indent + 1 == line.size());
        if (blockIndent >= 0) {
            if (blank || indent > blockIndent)
                continue;
            blockIndent = -1;
        }
        QChar quote;
        bool scalarStart = true; // at a place where a quoted scalar may begin
        for (qsizetype i = indent; i < line.size(); ++i) {
            const QChar c = line[i];
            if (!quote.isNull()) {
                if (c == quote) {
                    // Inside single quotes, a doubled quote is an escaped quote and does not close
                    // the scalar. Inside double quotes, a backslash skips the next character, so
                    // \" does not close.
                    if (quote == u'\'' && i + 1 < line.size() && line[i + 1] == u'\'')
                        ++i; // '' inside single quotes
                    else
                        quote = QChar();
                } else if (c == u'\\' && quote == u'"') {
                    ++i;
                }
                continue;
            }
            // A "#" counts only as the first non-blank character or right after a space or tab.
            // "a#b" is not a comment.
            if (c == u'#' && (i == indent || line[i - 1] == u' ' || line[i - 1] == u'\t'))
                return true;
            // A quote opens a scalar only where one may begin. In "it's", the apostrophe follows
            // "t", so it opens nothing; in key: "a # b", the quote follows ": " and the "#" is
            // skipped as quoted text.
            if ((c == u'"' || c == u'\'') && scalarStart) {
                quote = c;
                continue;
            }
            if (c == u' ' || c == u'\t')
                continue;
            // White space leaves scalarStart unchanged. Any other character sets it true only when
            // it is one of the YAML indicators listed.
            scalarStart = c == u':' || c == u'-' || c == u'[' || c == u'{' || c == u',' || c == u'?';
        }
        // A line that ends inside an open quote cannot start a block scalar.
        if (quote.isNull() && blockStart.match(line).hasMatch())
            blockIndent = int(indent);
    }
    return false;
}

QStringList ComposeEditorScreen::extractErrors(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        // The third argument makes parsing non-throwing. Text that is not JSON gives a discarded
        // value, which fails is_object, so the raw error text is returned as one line.
        const Json body = Json::parse(e.error.toStdString(), nullptr, false);
        if (body.is_object() && body.contains("errors") && body["errors"].is_array()) {
            QStringList out;
            for (const Json& item : body["errors"])
                out.append(QString::fromStdString(item.is_string() ? item.get<std::string>() : item.dump()));
            return out;
        }
        return {e.error};
    } catch (const std::exception& e) {
        return {errorText(e)};
    } catch (...) {
        return {errorText(std::current_exception())};
    }
}

QCoro::Task<void> ComposeEditorScreen::validateYaml()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    if (busy_)
        co_return;
    QPointer<ComposeEditorScreen> guard(this);
    setBusy(true);
    try {
        const QString text = yaml_->toPlainText();
        auto task = client_->parseComposeYaml(text);
        const ComposeParseResult result = co_await std::move(task);
        if (!guard)
            co_return;
        // A valid result clears the errors. Warnings are replaced on every successful parse, but a
        // failed request leaves them as they were.
        setErrors(result.valid ? QStringList() : result.errors);
        setWarnings(result.warnings);
        if (result.valid) {
            SnackBar::show(this,
                result.warnings.isEmpty() ? QStringLiteral("YAML is valid.")
                                          : QStringLiteral("YAML is valid, with ")
                        + QString::number(result.warnings.size()) + QStringLiteral(" warning(s)."));
        }
    } catch (...) {
        // If the page is gone, nothing is touched, busy_ included.
        if (!guard)
            co_return;
        setErrors(extractErrors(std::current_exception()));
    }
    setBusy(false);
}

QCoro::Task<void> ComposeEditorScreen::switchToVisual()
{
    if (busy_ || mode_ == Mode::Visual)
        co_return;
    QPointer<ComposeEditorScreen> guard(this);
    setBusy(true);
    ComposeParseResult result;
    try {
        const QString text = yaml_->toPlainText();
        auto task = client_->parseComposeYaml(text);
        result = co_await std::move(task);
    } catch (...) {
        if (!guard)
            co_return;
        setBusy(false);
        setErrors(extractErrors(std::current_exception()));
        co_return;
    }
    if (!guard)
        co_return;
    setBusy(false);
    // An invalid parse shows its errors and leaves the page in YAML mode.
    if (!result.valid) {
        setErrors(result.errors);
        co_return;
    }
    // The visual editor renders the file anew after an edit, which drops settings it cannot show
    // and every comment: both are said before the switch.
    const bool comments = hasYamlComments(yaml_->toPlainText());
    if (!result.visualEditable || comments) {
        const QString commentsLost = QStringLiteral("Comments in the file are not kept either: a change made in "
                                                    "Visual mode saves the file without them.");
        // Settings the visual editor cannot show take priority in the dialog. The comments warning
        // is then appended as a second sentence.
        auto* dialog = !result.visualEditable
            ? new ConfirmDialog(QStringLiteral("Some settings aren't shown in Visual mode"),
                QStringLiteral("This file uses Compose settings the visual editor cannot display (e.g. build, "
                               "networks, healthcheck). Switching will hide them, and saving from Visual mode will "
                               "remove them from the file.")
                    + (comments ? QLatin1Char(' ') + commentsLost : QString()),
                QStringLiteral("Switch anyway"), FootAction::Irreversible, this)
            : new ConfirmDialog(QStringLiteral("Comments aren't kept in Visual mode"),
                QStringLiteral("This file has comments. A change made in Visual mode saves the file without them; "
                               "switching back without a change keeps the file as it is."),
                QStringLiteral("Switch anyway"), FootAction::Irreversible, this);
        dialog->setCancelLabel(QStringLiteral("Stay in YAML"));
        auto ask = showDialog(dialog);
        const int answer = co_await std::move(ask);
        if (!guard)
            co_return;
        // The dialog is deleted only after its answer has been read.
        dialog->deleteLater();
        // The mode is checked again because busy_ was cleared before the dialog, so another switch
        // could have completed while it was open.
        if (answer != QDialog::Accepted || mode_ == Mode::Visual)
            co_return;
    }
    // The new editor is built from the parsed services. visualMatchesYaml_ is set only after it
    // exists, so the editor starts out counted as matching the text.
    visualServices_ = result.services;
    ++visualRevision_;
    showVisualEditor();
    visualMatchesYaml_ = true;
    setErrors({});
    setMode(Mode::Visual);
}

QCoro::Task<void> ComposeEditorScreen::switchToYaml()
{
    if (busy_ || mode_ == Mode::Yaml)
        co_return;
    // Nothing was edited since the editor was made from the text: the text stays as it is.
    if (visualMatchesYaml_) {
        setErrors({});
        setMode(Mode::Yaml);
        co_return;
    }
    const QList<ComposeServiceDraft> services = visual_ ? visual_->currentServices() : visualServices_;
    // With no services there is nothing to render: the page switches to YAML and leaves the old
    // text in place.
    if (services.isEmpty()) {
        setMode(Mode::Yaml);
        co_return;
    }
    QPointer<ComposeEditorScreen> guard(this);
    setBusy(true);
    try {
        auto task = client_->renderComposeYaml(services);
        const QString text = co_await std::move(task);
        if (!guard)
            co_return;
        // settingText_ brackets the write so the textChanged handler does not count it as a user
        // edit.
        settingText_ = true;
        yaml_->setPlainText(text);
        settingText_ = false;
        setErrors({});
        setMode(Mode::Yaml);
    } catch (...) {
        if (!guard)
            co_return;
        // A render failure is shown as a snack bar, and the page stays in Visual mode.
        SnackBar::show(this, extractErrors(std::current_exception()).join(QLatin1Char('\n')));
    }
    setBusy(false);
}

QCoro::Task<void> ComposeEditorScreen::save()
{
    // The control whose click started this takes no second press until it ends.
    const PressHold pressHold = PressGuard::holdPressed();
    // One save at a time: the flag is set before the render that visual mode needs first.
    if (saving_)
        co_return;
    // The name is trimmed, so a name of only spaces counts as missing.
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        // Said in the line under the name, which takes the focus.
        setError(QStringLiteral("Name is required."));
        // FieldChecks::goTo moves the focus to the name field, where the error line is shown.
        FieldChecks::goTo(name_->parentWidget(), name_);
        co_return;
    }
    QPointer<ComposeEditorScreen> guard(this);
    // saving_ is set before the visual render, so a second Save click during the render is
    // refused.
    setSaving(true);
    QString content;
    // Visual mode with no reported change saves the YAML text as it stands, so comments and
    // settings the editor cannot show survive.
    if (mode_ == Mode::Visual && !visualMatchesYaml_) {
        const QList<ComposeServiceDraft> services = visual_ ? visual_->currentServices() : visualServices_;
        try {
            auto task = client_->renderComposeYaml(services);
            content = co_await std::move(task);
        } catch (...) {
            if (!guard)
                co_return;
            // A render failure ends the save before any request is sent; the error goes to the
            // line under the name.
            setError(extractErrors(std::current_exception()).join(QLatin1Char('\n')));
            setSaving(false);
            co_return;
        }
        if (!guard)
            co_return;
    } else {
        content = yaml_->toPlainText();
    }
    // An earlier error is cleared before the request is sent.
    setError(std::nullopt);
    try {
        // A stored file is updated by its id; without a file a new one is created.
        if (file_) {
            auto task = client_->updateComposeFile(file_->id, name, content);
            co_await std::move(task);
        } else {
            auto task = client_->createComposeFile(name, content);
            co_await std::move(task);
        }
        if (!guard)
            co_return;
        if (PageNavigator* navigator = PageNavigator::of(this)) {
            // After a successful save the page pops with true and returns without resetting
            // saving_. Without a navigator it falls through and re-enables Save.
            navigator->pop(true);
            co_return;
        }
    } catch (...) {
        if (!guard)
            co_return;
        setError(extractErrors(std::current_exception()).join(QLatin1Char('\n')));
    }
    setSaving(false);
}

QCoro::Task<bool> ComposeEditorScreen::confirmLeave()
{
    // With no edits, leaving is allowed without a dialog.
    if (!edited_)
        co_return true;
    QPointer<ComposeEditorScreen> guard(this);
    auto* dialog = new ConfirmDialog(QStringLiteral("Discard unsaved changes?"),
        QStringLiteral("The changes to this Compose file have not been saved. Leaving now discards them."),
        QStringLiteral("Discard"), FootAction::Destroys, this);
    auto ask = showDialog(dialog);
    const int answer = co_await std::move(ask);
    // If the page is destroyed while the dialog is open, the answer is false.
    if (!guard)
        co_return false;
    dialog->deleteLater();
    co_return answer == QDialog::Accepted;
}
