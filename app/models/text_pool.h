#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Keeps one copy of each text seen, so that the thousands of rows of a fleet-wide answer that repeat a
// text (a server's name, a driver, a status) share its data instead of holding a copy each. Used on
// the thread that decodes an answer; the texts it hands out are ordinary implicitly shared QStrings.
class TextPool {
public:
    // `text` replaced by the pool's copy of it (added when new).
    void intern(QString& text)
    {
        if (text.isEmpty())
            return;
        const auto at = texts_.constFind(text);
        if (at != texts_.constEnd())
            text = *at;
        else
            texts_.insert(text);
    }
    void intern(QStringList& texts)
    {
        for (QString& t : texts)
            intern(t);
    }
    void intern(std::optional<QString>& text)
    {
        if (text)
            intern(*text);
    }
    qsizetype size() const { return texts_.size(); }
    void clear() { texts_.clear(); }

private:
    QSet<QString> texts_;
};
