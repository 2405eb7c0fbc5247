#pragma once
#include "models/build_stack_backup.h"
#include "models/image.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <optional>

class ApiClient;
class BusyButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWebSocket;
class FlowLayout;

// The output of a build as far as kept: the newest `lineCapacity` lines. Once older lines were dropped
// the text starts with a line saying so. A line holds at most `maxLineLength` characters: output
// past it goes on in a new line, so a build printing without line feeds is bounded too.
class BuildLogBuffer {
public:
    static constexpr int lineCapacity = 50000;
    static constexpr qsizetype maxLineLength = 65536;
    static const QString cutNotice;

    explicit BuildLogBuffer(int capacity = lineCapacity)
        : capacity_(capacity)
    {
    }

    void reset(const QString& text);
    // Appends `text` and returns it as kept: with a line feed where a line reached its bound.
    QString append(const QString& text);
    // What is kept, with the notice first when output was cut.
    QString text() const;
    bool isEmpty() const { return lines_.empty() && partial_.isEmpty(); }
    bool isCut() const { return cut_; }
    // Complete lines kept (the unfinished last line not counted).
    int lineCount() const { return int(lines_.size()); }
    int capacity() const { return capacity_; }
    // Characters held, for the memory bound.
    qint64 heldChars() const { return held_; }

private:
    void trim();

    int capacity_;
    std::deque<QString> lines_;
    QString partial_;
    qint64 held_ = 0;
    bool cut_ = false;
};

// The build stream's rules: a "build" frame replaces the record and the log (and the last sequence
// number), a "log" frame is taken only when its number is above the last one, a "status" frame asks
// for a re-read. Pieces repeated after a snapshot are thereby dropped.
class BuildLogStream {
public:
    enum class Effect { None, Reset, Appended, Refresh };

    explicit BuildLogStream(ImageBuild build, int capacity = BuildLogBuffer::lineCapacity)
        : build_(std::move(build))
        , log_(capacity)
    {
    }

    // Applies one text frame; a frame that can't be read changes nothing. For Appended, `appended`
    // holds the new text.
    Effect apply(const QString& frame, QString* appended = nullptr);

    const ImageBuild& build() const { return build_; }
    void setBuild(ImageBuild build) { build_ = std::move(build); }
    const BuildLogBuffer& log() const { return log_; }
    qint64 lastSeq() const { return lastSeq_; }

private:
    ImageBuild build_;
    BuildLogBuffer log_;
    qint64 lastSeq_ = 0;
};

// The page of one image build: its facts, its live output, and for operators with the manage flag
// cancelling an unfinished build and pushing a succeeded one to a registry.
class BuildLogsScreen : public QWidget {
    Q_OBJECT

public:
    // Lines put into the view per frame; the rest follows in the next frames.
    static constexpr int linesPerFrame = 400;
    // Characters waiting for the view beyond which the view is refilled from the kept log instead.
    static constexpr qsizetype pendingLimit = 8 * 1024 * 1024;

    BuildLogsScreen(ApiClient* client, ImageBuild build, bool manage, QWidget* parent = nullptr);
    ~BuildLogsScreen() override;

    const ImageBuild& build() const { return stream_.build(); }
    const BuildLogStream& stream() const { return stream_; }
    std::optional<QString> errorText() const { return error_; }
    bool follows() const { return follow_; }
    QPlainTextEdit* logView() const { return view_; }

private:
    void connectStream();
    void onFrame(const QString& frame);
    void onStreamEnded(QString why);
    QCoro::Task<void> streamEnded(QString why);
    QCoro::Task<void> refreshBuild();
    QCoro::Task<void> cancel();
    QCoro::Task<void> push();
    // Puts what arrived since the last frame into the view, once per frame.
    void flush();
    void scrollToEnd();
    void redrawFacts();

    ApiClient* client_;
    bool manage_;
    BuildLogStream stream_;
    QPointer<QWebSocket> socket_;
    bool streamEnded_ = false;
    std::optional<QString> error_;
    std::optional<QString> publishedAs_;
    bool cancelling_ = false;
    bool pushing_ = false;
    bool follow_ = true;
    bool resetPending_ = true;
    QString pending_;
    QTimer* frameTimer_;

    QWidget* facts_;
    FlowLayout* factsFlow_;
    QLabel* statusMessage_;
    QLabel* published_;
    QLabel* error_label_;
    QLabel* cutNotice_;
    QPointer<QPushButton> copy_;
    QPlainTextEdit* view_;
};

// Asks for the registry and the repository path of a push; the path starts as
// "vrnk/" + the first 8 characters of the deployment id without "-" + "-" + the service in lower case.
class PushBuildDialog : public QDialog {
    Q_OBJECT

public:
    PushBuildDialog(const ImageBuild& build, const QList<Registry>& registries, QWidget* parent = nullptr);

    static QString initialRepository(const ImageBuild& build);
    QString registryId() const { return registryId_; }
    QString repository() const;

private:
    QString registryId_;
    QComboBox* registry_;
    QLineEdit* path_;
};
