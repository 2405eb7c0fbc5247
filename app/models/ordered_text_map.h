#pragma once
// Texts by key in the order the control plane sent them (labels, a service's
// environment). Reads like a QMap<QString, QString>, but keeps that order where a
// QMap would sort by key. Lookups walk the pairs: these maps hold a few dozen keys.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <iterator>
#include <utility>

class OrderedTextMap {
public:
    using Pair = std::pair<QString, QString>;

    // Like QMap's: key() and value(), and the value when dereferenced.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = qsizetype;
        using value_type = QString;
        using pointer = const QString*;
        using reference = const QString&;

        const_iterator() = default;
        const QString& key() const { return it_->first; }
        const QString& value() const { return it_->second; }
        const QString& operator*() const { return it_->second; }
        const QString* operator->() const { return &it_->second; }
        const_iterator& operator++()
        {
            ++it_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++it_;
            return old;
        }
        const_iterator& operator--()
        {
            --it_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --it_;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.it_ == b.it_; }

    private:
        friend class OrderedTextMap;
        explicit const_iterator(QList<Pair>::const_iterator it)
            : it_(it)
        {
        }
        QList<Pair>::const_iterator it_;
    };
    using iterator = const_iterator;
    using ConstIterator = const_iterator;
    using key_type = QString;
    using mapped_type = QString;
    using size_type = qsizetype;

    OrderedTextMap() = default;
    OrderedTextMap(std::initializer_list<Pair> pairs);
    // From a QMap, whose order is by key.
    OrderedTextMap(const QMap<QString, QString>& map);

    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    const_iterator find(const QString& key) const { return const_iterator(items_.cbegin() + indexOf(key)); }
    const_iterator constFind(const QString& key) const { return find(key); }

    // The pairs in order, for `for (const auto& [key, value] : map.asKeyValueRange())`.
    const QList<Pair>& asKeyValueRange() const { return items_; }
    const QList<Pair>& pairs() const { return items_; }

    QStringList keys() const;
    QStringList values() const;
    QString value(const QString& key, const QString& defaultValue = {}) const;
    QString operator[](const QString& key) const { return value(key); }
    bool contains(const QString& key) const { return indexOf(key) < items_.size(); }
    bool isEmpty() const { return items_.isEmpty(); }
    bool empty() const { return items_.isEmpty(); }
    qsizetype size() const { return items_.size(); }
    qsizetype count() const { return items_.size(); }
    void reserve(qsizetype size) { items_.reserve(size); }

    // A new key goes last; an existing key keeps its place and takes the new value.
    void insert(const QString& key, const QString& value);
    // The value of `key`, added last with an empty value when missing.
    QString& operator[](const QString& key);
    qsizetype remove(const QString& key);
    void clear() { items_.clear(); }
    // Sorted by key, for code that wants a QMap.
    QMap<QString, QString> toMap() const;
    operator QMap<QString, QString>() const { return toMap(); }

    // Same pairs in the same order.
    friend bool operator==(const OrderedTextMap& a, const OrderedTextMap& b) { return a.items_ == b.items_; }

private:
    // The index of `key`, or size() when absent.
    qsizetype indexOf(const QString& key) const;

    QList<Pair> items_;
};
