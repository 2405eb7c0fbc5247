#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// A file the user picked in the open panel.
struct PickedFile {
    QString name;
    std::optional<qint64> size; // when it can be determined
    QByteArray bytes;
    QString folder; // the folder it was picked in, when the panel tells
};

// The host's open and save panels. Both answer none when the user cancels.
class FilePanels {
public:
    virtual ~FilePanels() = default;
    // One file, limited to the extensions when any are given (without dots); the panel starts in `folder`.
    virtual QCoro::Task<std::optional<PickedFile>> openFile(QStringList extensions, QString folder) = 0;
    // Where to save under a suggested name; the caller writes the file itself.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName) = 0;
};
