#include "local_route_registry.h"

#include <algorithm>
#include <stdexcept>

namespace brivo::local {

namespace {

// "/a/{id:int}/" -> "", "a", "{id:int}", "" (the empty last segment keeps the trailing slash).
std::vector<QString> split(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return {parts.begin(), parts.end()};
}

bool isParam(const QString &segment)
{
    return segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

QString paramName(const QString &segment)
{
    return segment.mid(1, segment.indexOf(QLatin1Char(':')) - 1);
}

QString paramType(const QString &segment)
{
    const qsizetype colon = segment.indexOf(QLatin1Char(':'));
    return segment.mid(colon + 1, segment.size() - colon - 2);
}

bool allOf(const QString &s, qsizetype min, qsizetype max, bool (*ok)(QChar))
{
    if (s.size() < min || s.size() > max)
        return false;
    for (const QChar c : s)
        if (!ok(c))
            return false;
    return true;
}

bool asciiAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

bool segmentFits(const QString &type, const QString &segment)
{
    if (type == QLatin1String("int"))
        return allOf(segment, 1, 18, [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (type == QLatin1String("slug"))
        return allOf(segment, 1, 64,
                     [](QChar c) { return asciiAlnum(c) || c == u'_' || c == u'-'; });
    if (type == QLatin1String("word"))
        return allOf(segment, 1, 32, [](QChar c) { return c >= u'a' && c <= u'z'; });
    if (type == QLatin1String("file"))
        return !segment.startsWith(QLatin1Char('.')) && allOf(segment, 1, 128, [](QChar c) {
            return asciiAlnum(c) || c == u'_' || c == u'-' || c == u'.';
        });
    if (type == QLatin1String("path"))
        return std::none_of(segment.begin(), segment.end(),
                            [](QChar c) { return c.unicode() < 0x20 || c == u'\x7f'; });
    return false;
}

void RouteRegistry::add(const QByteArray &method, const QString &pattern, Access access,
                        RouteHandler handler)
{
    if (!pattern.startsWith(QLatin1Char('/')) || method.isEmpty() || !handler)
        throw std::logic_error("malformed route: " + pattern.toStdString());
    Route route{method, pattern, access, std::move(handler), split(pattern), 0};
    for (std::size_t i = 0; i < route.segments.size(); ++i) {
        const QString &s = route.segments[i];
        if (!isParam(s)) {
            route.score += 4;
            continue;
        }
        const QString type = paramType(s);
        if (paramName(s).isEmpty()
            || !QStringList{"int", "slug", "word", "file", "path"}.contains(type)
            || (type == QLatin1String("path") && i + 1 != route.segments.size()))
            throw std::logic_error("malformed route parameter: " + pattern.toStdString());
        route.score += type == QLatin1String("path") ? 1 : 3;
    }
    for (const Route &r : routes_)
        if (r.method == method && r.pattern == pattern)
            throw std::logic_error("route added twice: " + pattern.toStdString());
    routes_.push_back(std::move(route));
}

RouteRegistry::Match RouteRegistry::match(const QByteArray &method, const QString &path) const
{
    const std::vector<QString> parts = split(path);
    Match best;
    int bestScore = -1;
    for (const Route &route : routes_) {
        QHash<QString, QString> params;
        bool fits = true;
        std::size_t i = 0;
        for (; fits && i < route.segments.size(); ++i) {
            const QString &s = route.segments[i];
            if (!isParam(s)) {
                fits = i < parts.size() && parts[i] == s;
                continue;
            }
            const QString type = paramType(s);
            if (type == QLatin1String("path")) {
                QStringList rest;
                for (std::size_t j = i; j < parts.size(); ++j)
                    rest << parts[j];
                const QString joined = rest.join(QLatin1Char('/'));
                fits = i < parts.size() && segmentFits(type, joined);
                params.insert(paramName(s), joined);
                i = parts.size();
                break;
            }
            fits = i < parts.size() && segmentFits(type, parts[i]);
            if (fits)
                params.insert(paramName(s), parts[i]);
        }
        if (!fits || i != parts.size())
            continue;
        best.pathKnown = true;
        if (route.method != method && route.method != "*")
            continue;
        const int score = route.score * 2 + (route.method == method ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best.route = &route;
            best.params = std::move(params);
        }
    }
    return best;
}

}  // namespace brivo::local
