/*
 * Keeps text pairs in a QList in arrival order and answers every lookup with a linear scan in
 * indexOf, whose end-of-list result means absent. insert and the mutable operator[] share one
 * path, which keeps keys unique. The QMap constructor and toMap cross to and from key-sorted
 * order.
 */
#include "models/ordered_text_map.h"

OrderedTextMap::OrderedTextMap(std::initializer_list<Pair> pairs)
{
    items_.reserve(qsizetype(pairs.size()));
    // Going through insert collapses duplicates: {{"a","1"},{"b","2"},{"a","3"}} ends as a=3, b=2,
    // with a still in first place.
    for (const auto& [key, value] : pairs)
        insert(key, value);
}

OrderedTextMap::OrderedTextMap(const QMap<QString, QString>& map)
{
    items_.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        items_.append({it.key(), it.value()});
}

QStringList OrderedTextMap::keys() const
{
    QStringList out;
    out.reserve(items_.size());
    for (const auto& pair : items_)
        out.append(pair.first);
    return out;
}

QStringList OrderedTextMap::values() const
{
    QStringList out;
    out.reserve(items_.size());
    for (const auto& pair : items_)
        out.append(pair.second);
    return out;
}

QString OrderedTextMap::value(const QString& key, const QString& defaultValue) const
{
    const qsizetype i = indexOf(key);
    return i < items_.size() ? items_[i].second : defaultValue;
}

void OrderedTextMap::insert(const QString& key, const QString& value)
{
    (*this)[key] = value;
}

QString& OrderedTextMap::operator[](const QString& key)
{
    const qsizetype i = indexOf(key);
    // A missing key is appended, and i, the old size, then indexes that new last pair.
    if (i == items_.size())
        items_.append({key, QString()});
    // The reference points into items_, so it should not be held across a later insert.
    return items_[i].second;
}

qsizetype OrderedTextMap::remove(const QString& key)
{
    // Returns how many pairs were removed: 0 or 1 while keys stay unique.
    return items_.removeIf([&](const Pair& pair) { return pair.first == key; });
}

QMap<QString, QString> OrderedTextMap::toMap() const
{
    QMap<QString, QString> out;
    for (const auto& [key, value] : items_)
        out.insert(key, value);
    return out;
}

qsizetype OrderedTextMap::indexOf(const QString& key) const
{
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (items_[i].first == key)
            return i;
    return items_.size();
}
