#include "core/channels/channel_value.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <ostream>

namespace brivo {

namespace {

const ChannelValue &nullValue()
{
    static const ChannelValue value;
    return value;
}

void appendQuoted(QString &out, const QString &text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    QString text = QString::number(d, 'g', QLocale::FloatingPointShortest);
    // Keep doubles apart from integers in the printed form.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

void appendDebug(QString &out, const ChannelValue &value)
{
    constexpr qsizetype kShownBytes = 32;
    switch (value.kind()) {
    case ChannelValue::Kind::Null: out += QStringLiteral("null"); break;
    case ChannelValue::Kind::Bool:
        out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case ChannelValue::Kind::Int: out += QString::number(value.toInt()); break;
    case ChannelValue::Kind::Double: out += doubleText(value.toDouble()); break;
    case ChannelValue::Kind::String: appendQuoted(out, value.toString()); break;
    case ChannelValue::Kind::Bytes: {
        const QByteArray bytes = value.toBytes();
        out += QStringLiteral("bytes(%1:").arg(bytes.size());
        out += QString::fromLatin1(bytes.left(kShownBytes).toHex());
        if (bytes.size() > kShownBytes)
            out += QStringLiteral("...");
        out += u')';
        break;
    }
    case ChannelValue::Kind::List: {
        out += u'[';
        bool first = true;
        for (const ChannelValue &item : value.toList()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            appendDebug(out, item);
        }
        out += u']';
        break;
    }
    case ChannelValue::Kind::Map: {
        out += u'{';
        bool first = true;
        for (const auto &[key, item] : value.toMap()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            appendQuoted(out, key);
            out += QStringLiteral(": ");
            appendDebug(out, item);
        }
        out += u'}';
        break;
    }
    }
}

}  // namespace

// ---- ChannelMap ---------------------------------------------------------------------------

ChannelMap::ChannelMap(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

const ChannelValue *ChannelMap::find(const QString &key) const
{
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &entries_[*it].second;
}

const ChannelValue &ChannelMap::value(const QString &key) const
{
    const ChannelValue *found = find(key);
    return found ? *found : nullValue();
}

void ChannelMap::insert(QString key, ChannelValue value)
{
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[*it].second = std::move(value);
        return;
    }
    index_.insert(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

bool ChannelMap::remove(const QString &key)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return false;
    const std::size_t position = *it;
    index_.erase(it);
    entries_.erase(entries_.begin() + qsizetype(position));
    for (std::size_t i = position; i < entries_.size(); ++i)
        index_[entries_[i].first] = i;
    return true;
}

bool ChannelMap::operator==(const ChannelMap &other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    return std::all_of(entries_.begin(), entries_.end(), [&other](const Entry &entry) {
        const ChannelValue *theirs = other.find(entry.first);
        return theirs && *theirs == entry.second;
    });
}

// ---- ChannelValue -------------------------------------------------------------------------

bool ChannelValue::toBool(bool fallback) const
{
    const bool *b = std::get_if<bool>(&data_);
    return b ? *b : fallback;
}

qint64 ChannelValue::toInt(qint64 fallback) const
{
    const qint64 *i = std::get_if<qint64>(&data_);
    return i ? *i : fallback;
}

double ChannelValue::toDouble(double fallback) const
{
    if (const double *d = std::get_if<double>(&data_))
        return *d;
    if (const qint64 *i = std::get_if<qint64>(&data_))
        return double(*i);
    return fallback;
}

QString ChannelValue::toString(const QString &fallback) const
{
    const QString *s = std::get_if<QString>(&data_);
    return s ? *s : fallback;
}

QByteArray ChannelValue::toBytes() const
{
    const QByteArray *b = std::get_if<QByteArray>(&data_);
    return b ? *b : QByteArray();
}

const ChannelList &ChannelValue::toList() const
{
    static const ChannelList empty;
    const ChannelList *l = std::get_if<ChannelList>(&data_);
    return l ? *l : empty;
}

const ChannelMap &ChannelValue::toMap() const
{
    static const ChannelMap empty;
    const ChannelMap *m = std::get_if<ChannelMap>(&data_);
    return m ? *m : empty;
}

const ChannelValue &ChannelValue::operator[](const QString &key) const
{
    return toMap().value(key);
}

const ChannelValue &ChannelValue::at(qsizetype index) const
{
    const ChannelList &list = toList();
    if (index < 0 || index >= qsizetype(list.size()))
        return nullValue();
    return list[std::size_t(index)];
}

QString ChannelValue::toDebugString() const
{
    QString out;
    appendDebug(out, *this);
    return out;
}

const char *ChannelValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return "bool";
    case Kind::Int: return "int";
    case Kind::Double: return "double";
    case Kind::String: return "string";
    case Kind::Bytes: return "bytes";
    case Kind::List: return "list";
    case Kind::Map: return "map";
    }
    return "?";
}

QDebug operator<<(QDebug debug, const ChannelValue &value)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << value.toDebugString();
    return debug;
}

std::ostream &operator<<(std::ostream &out, const ChannelValue &value)
{
    return out << value.toDebugString().toStdString();
}

}  // namespace brivo
