#pragma once

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QString>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <utility>
#include <variant>
#include <vector>

namespace brivo {

class ChannelValue;

// A list of channel values.
using ChannelList = std::vector<ChannelValue>;

// A map with text keys that keeps the order in which keys were first inserted; the codec
// writes and reads entries in that order. Two maps compare equal when they hold the same keys
// with equal values, whatever their order.
class ChannelMap final {
public:
    using Entry = std::pair<QString, ChannelValue>;

    ChannelMap() = default;
    ChannelMap(std::initializer_list<Entry> entries);

    [[nodiscard]] qsizetype size() const { return qsizetype(entries_.size()); }
    [[nodiscard]] bool isEmpty() const { return entries_.empty(); }
    [[nodiscard]] bool contains(const QString &key) const { return find(key) != nullptr; }
    // The value under key, or nullptr.
    [[nodiscard]] const ChannelValue *find(const QString &key) const;
    // The value under key, or a null value.
    [[nodiscard]] const ChannelValue &value(const QString &key) const;
    // Sets key to value; an existing key keeps its place. Lookups are hashed, so decoding a
    // large map stays linear.
    void insert(QString key, ChannelValue value);
    bool remove(const QString &key);

    [[nodiscard]] const std::vector<Entry> &entries() const { return entries_; }
    [[nodiscard]] std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    [[nodiscard]] std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    bool operator==(const ChannelMap &other) const;

private:
    std::vector<Entry> entries_;
    QHash<QString, std::size_t> index_;  // key -> position in entries_
};

// One value carried on a method channel: null, bool, 64-bit integer, double, text, bytes,
// list or map. Accessors of the wrong kind return the given default instead of failing.
// Integers and doubles are distinct kinds: 1 and 1.0 are not equal.
class ChannelValue final {
public:
    enum class Kind { Null, Bool, Int, Double, String, Bytes, List, Map };

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    ChannelValue(bool b) : data_(b) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    ChannelValue(T i) : data_(static_cast<qint64>(i)) {}
    template <std::floating_point T>
    ChannelValue(T d) : data_(static_cast<double>(d))
    {
    }
    // Text given as UTF-8.
    ChannelValue(const char *utf8) : data_(QString::fromUtf8(utf8)) {}
    ChannelValue(QString s) : data_(std::move(s)) {}
    ChannelValue(QStringView s) : data_(s.toString()) {}
    ChannelValue(QLatin1StringView s) : data_(QString(s)) {}
    // Byte data (never text).
    ChannelValue(QByteArray bytes) : data_(std::move(bytes)) {}
    ChannelValue(ChannelList list) : data_(std::move(list)) {}
    ChannelValue(ChannelMap map) : data_(std::move(map)) {}
    // Other pointers would silently become bools.
    template <typename T>
    ChannelValue(T *) = delete;

    static ChannelValue list(std::initializer_list<ChannelValue> items)
    {
        return ChannelValue(ChannelList(items));
    }
    static ChannelValue map(std::initializer_list<ChannelMap::Entry> entries)
    {
        return ChannelValue(ChannelMap(entries));
    }

    [[nodiscard]] Kind kind() const { return Kind(data_.index()); }
    [[nodiscard]] bool isNull() const { return kind() == Kind::Null; }
    [[nodiscard]] bool isBool() const { return kind() == Kind::Bool; }
    [[nodiscard]] bool isInt() const { return kind() == Kind::Int; }
    [[nodiscard]] bool isDouble() const { return kind() == Kind::Double; }
    [[nodiscard]] bool isNumber() const { return isInt() || isDouble(); }
    [[nodiscard]] bool isString() const { return kind() == Kind::String; }
    [[nodiscard]] bool isBytes() const { return kind() == Kind::Bytes; }
    [[nodiscard]] bool isList() const { return kind() == Kind::List; }
    [[nodiscard]] bool isMap() const { return kind() == Kind::Map; }

    [[nodiscard]] bool toBool(bool fallback = false) const;
    // Integers only; a double gives the fallback.
    [[nodiscard]] qint64 toInt(qint64 fallback = 0) const;
    // Doubles and integers (converted).
    [[nodiscard]] double toDouble(double fallback = 0.0) const;
    [[nodiscard]] QString toString(const QString &fallback = {}) const;
    [[nodiscard]] QByteArray toBytes() const;
    // An empty list or map when the value is of another kind.
    [[nodiscard]] const ChannelList &toList() const;
    [[nodiscard]] const ChannelMap &toMap() const;

    // Map lookup: null when missing or when this is not a map.
    [[nodiscard]] const ChannelValue &operator[](const QString &key) const;
    [[nodiscard]] const ChannelValue &operator[](const char *key) const
    {
        return (*this)[QString::fromUtf8(key)];
    }
    // List item: null when out of range or when this is not a list.
    [[nodiscard]] const ChannelValue &at(qsizetype index) const;

    bool operator==(const ChannelValue &other) const { return data_ == other.data_; }

    // A compact JSON-like form for logs and test failures, e.g. {"x": 1, "b": bytes(2:0aff)}.
    [[nodiscard]] QString toDebugString() const;

    [[nodiscard]] static const char *kindName(Kind kind);

private:
    // Alternatives in the order of Kind.
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, ChannelList, ChannelMap>
        data_;
};

QDebug operator<<(QDebug debug, const ChannelValue &value);
// The debug string, UTF-8 (also what GoogleTest prints).
std::ostream &operator<<(std::ostream &out, const ChannelValue &value);

}  // namespace brivo
