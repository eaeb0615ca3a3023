#include "features/chat/conversation/timeline.h"

#include "design/format/brivo_format.h"
#include "design/theme/brivo_theme.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/conv_summary.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brivo::conversation {

using namespace chat;

namespace {

constexpr std::int64_t kHourUs = 3'600'000'000;
constexpr std::int64_t kGroupUs = 360'000'000;

// The author of a message: its sender, or the agent of an answer posted for an agent.
bool memeAuteur(const Msg &a, const Msg &b)
{
    const AgentSignature *ga = agentDe(a);
    const AgentSignature *gb = agentDe(b);
    if (!ga && !gb)
        return a.senderId == b.senderId;
    return ga && gb && ga->cle == gb->cle && ga->prenom == gb->prenom;
}

bool systeme(const Msg &m) { return m.kind == QLatin1String("system"); }

// The local calendar day of a time, as a day number. The zone's offset is looked up once per
// UTC hour (offsets change on the hour at most), so a long timeline costs a few conversions.
std::unordered_map<std::int64_t, std::int64_t> &offsets()
{
    static std::unordered_map<std::int64_t, std::int64_t> o;
    return o;
}

// The offsets kept are the system zone's: a new zone starts them again.
void suivreFuseau()
{
    static QByteArray fuseau;
    const QByteArray id = QTimeZone::systemTimeZoneId();
    if (id != fuseau) {
        offsets().clear();
        fuseau = id;
    }
}

std::int64_t jourLocal(const ChatTime &t)
{
    auto &offsets = conversation::offsets();
    const std::int64_t seconds = t.us >= 0 ? t.us / 1'000'000 : -((-t.us + 999'999) / 1'000'000);
    const std::int64_t hour = seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600);
    auto it = offsets.find(hour);
    if (it == offsets.end()) {
        if (offsets.size() > 100'000)
            offsets.clear();
        const QDateTime at = QDateTime::fromSecsSinceEpoch(hour * 3600, Qt::LocalTime);
        it = offsets.emplace(hour, at.offsetFromUtc()).first;
    }
    const std::int64_t local = seconds + it->second;
    return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

QString premierMot(const QString &name) { return name.section(QLatin1Char(' '), 0, 0); }

QString majuscule(QString t)
{
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

double luminance(const QColor &c)
{
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

}  // namespace

const AgentSignature *agentDe(const Msg &m)
{
    if (!m.content)
        return nullptr;
    const auto *t = m.content->as<TextContent>();
    return t && t->agent ? &*t->agent : nullptr;
}

bool sameGroup(const Msg &a, const Msg &b)
{
    return !systeme(a) && !systeme(b) && jourLocal(a.timestamp) == jourLocal(b.timestamp)
           && memeAuteur(a, b) && std::llabs(b.timestamp.us - a.timestamp.us) < kGroupUs;
}

std::vector<Entree> construireEntrees(const std::vector<MsgPtr> &m,
                                      std::optional<std::int64_t> unreadSeparatorId,
                                      std::int64_t unreadAtOpen)
{
    suivreFuseau();
    std::vector<Entree> out;
    out.reserve(m.size() + m.size() / 8 + 2);
    const std::size_t n = m.size();
    std::int64_t previousDay = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Msg &cur = *m[i];
        const std::int64_t day = jourLocal(cur.timestamp);
        if (i == 0 || previousDay != day || cur.timestamp.us - m[i - 1]->timestamp.us >= kHourUs)
            out.push_back({Entree::date, nullptr, false, false, cur.timestamp, 0});
        if (unreadSeparatorId && *unreadSeparatorId == cur.id)
            out.push_back({Entree::nonLus, nullptr, false, false, {}, unreadAtOpen});
        const bool debut = i == 0 || !sameGroup(*m[i - 1], cur);
        const bool fin = i + 1 == n || !sameGroup(cur, *m[i + 1]);
        out.push_back({Entree::message, m[i], debut, fin, {}, 0});
        previousDay = day;
    }
    return out;
}

MsgPtr dernierAMoi(const std::vector<MsgPtr> &messages, std::int64_t myId)
{
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const Msg &m = **it;
        if (m.senderId == myId && m.kind == QLatin1String("user") && !agentDe(m))
            return *it;
    }
    return nullptr;
}

QString dateChipLabel(const QDateTime &t, const QDate &today)
{
    const QDateTime local = t.toLocalTime();
    const qint64 days = local.date().daysTo(today);
    QString label;
    if (days == 0)
        label = QStringLiteral("Aujourd’hui");
    else if (days == 1)
        label = QStringLiteral("Hier");
    else if (days >= 2 && days <= 6)
        label = majuscule(BrivoFormat::formatPattern(local, QStringLiteral("EEEE")));
    else if (local.date().year() == today.year())
        label = BrivoFormat::formatPattern(local, QStringLiteral("EEE d MMMM"));
    else
        label = BrivoFormat::formatPattern(local, QStringLiteral("d MMMM yyyy"));
    return label + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm"));
}

QString unreadDividerText(std::int64_t count)
{
    return count < 2 ? QStringLiteral("1 message non lu")
                     : QString::number(count) + QStringLiteral(" messages non lus");
}

BubbleColors bubbleColors(const BrivoTokens &t, bool mine, std::optional<std::uint32_t> pref)
{
    if (!mine)
        return {t.fill, t.text, t.brand};
    if (!pref)
        return {t.brand, t.onBrand, t.onBrand};
    const QColor bg = QColor::fromRgba(*pref);
    const QColor ink = luminance(bg) > 0.5 ? QColor(0x11, 0x11, 0x11) : QColor(Qt::white);
    return {bg, ink, ink};
}

QColor senderColor(std::int64_t id)
{
    static const QRgb colours[] = {0xFF1E88E5, 0xFF43A047, 0xFFE53935, 0xFF8E24AA,
                                   0xFFFB8C00, 0xFF00897B, 0xFF6D4C41, 0xFFD81B60};
    const std::uint64_t a = id < 0 ? std::uint64_t(0) - std::uint64_t(id) : std::uint64_t(id);
    return QColor::fromRgba(colours[a % 8]);
}

QSize tailleSelonAspect(std::optional<double> ratio, double maxWidth)
{
    const double r = ratio ? std::clamp(*ratio, 0.5, 2.0) : 1.0;
    const double w =
        r < 1 ? std::clamp(std::min(maxWidth, 300 * r), 150.0, 220.0) : std::min(maxWidth, 250.0);
    const double h = std::clamp(w / r, 120.0, 300.0);
    return {int(std::lround(w)), int(std::lround(h))};
}

QSize tailleVisuel(const MediaItem &item, double maxWidth)
{
    if (item.width && item.height && *item.height > 0)
        return tailleSelonAspect(double(*item.width) / double(*item.height), maxWidth);
    return tailleSelonAspect(std::nullopt, maxWidth);
}

Radii cornerRadii(bool mine, bool debut, bool fin)
{
    const double top = debut ? 20 : 5, bottom = fin ? 20 : 5;
    return mine ? Radii{20, top, bottom, 20} : Radii{top, 20, 20, bottom};
}

QString cochesLibelle(const Msg &m)
{
    if (m.local == LocalState::failed)
        return QStringLiteral("échec de l’envoi");
    if (m.local != LocalState::none || m.id < 0)
        return QStringLiteral("en cours d’envoi");
    if (m.status == QLatin1String("read"))
        return QStringLiteral("lu");
    if (m.status == QLatin1String("played"))
        return QStringLiteral("écouté");
    if (m.status == QLatin1String("delivered"))
        return QStringLiteral("distribué");
    return QStringLiteral("envoyé");
}

bool detailsEtat(const Msg &m, bool mine, bool dernierMien)
{
    return mine && m.kind == QLatin1String("user") && !m.deletedAt
           && (dernierMien || m.id < 0 || m.local != LocalState::none);
}

bool detailsVisible(const Msg &m, bool mine, bool dernierMien)
{
    return detailsEtat(m, mine, dernierMien) || m.expiresAt || m.starred || m.pinned
           || (m.editedAt && !m.deletedAt);
}

QString detailsEtatTexte(const Msg &m)
{
    if (m.local == LocalState::failed)
        return QStringLiteral("Échec de l’envoi");
    if (m.local != LocalState::none || m.id < 0)
        return QStringLiteral("Envoi…");
    if (m.status == QLatin1String("read"))
        return QStringLiteral("Vu");
    if (m.status == QLatin1String("played"))
        return QStringLiteral("Écouté");
    if (m.status == QLatin1String("delivered"))
        return QStringLiteral("Distribué");
    return QStringLiteral("Envoyé");
}

EnTete enTete(const Msg &m, bool mine, bool debutGroupe, bool isGroup, std::int64_t myId,
              const NameOf &name)
{
    if (m.replyTo) {
        std::int64_t r = 0;
        if (m.replyTo->is_object()) {
            const auto it = m.replyTo->find("sender_id");
            if (it != m.replyTo->end() && it->is_number_integer())
                r = it->get<std::int64_t>();
        }
        const std::int64_t s = m.senderId;
        if (mine)
            return {r == s ? QStringLiteral("Tu as répondu à ton message")
                           : QStringLiteral("Tu as répondu à ") + name(r)};
        if (r == s)
            return {name(s) + QStringLiteral(" a répondu à son message")};
        if (r == myId)
            return {name(s) + QStringLiteral(" t’a répondu")};
        return {name(s) + QStringLiteral(" a répondu à ") + name(r)};
    }
    if (m.content && m.content->forwardedFrom()) {
        QString t = mine ? QStringLiteral("Tu as transféré un message")
                         : QStringLiteral("Message transféré");
        if (!m.content->forwardedFrom()->isEmpty())
            t += QStringLiteral(" de ") + *m.content->forwardedFrom();
        return {t, true};
    }
    if (isGroup && !mine && debutGroupe && !agentDe(m))
        return {name(m.senderId), false, true};
    return {};
}

QString quand(const QDateTime &t, const QDateTime &now)
{
    const QDateTime l = t.toLocalTime();
    const qint64 d = l.date().daysTo(now.toLocalTime().date());
    const QString hm = l.toString(QStringLiteral("HH:mm"));
    if (d == 0)
        return QStringLiteral("aujourd’hui à ") + hm;
    if (d == 1)
        return QStringLiteral("hier à ") + hm;
    if (d > 6)
        return QStringLiteral("le ") + BrivoFormat::formatPattern(l, QStringLiteral("d MMM"))
               + QStringLiteral(" à ") + hm;
    return BrivoFormat::formatPattern(l, QStringLiteral("EEEE")) + QStringLiteral(" à ") + hm;
}

QString sousTitreGeneral(const ConvSummary &s)
{
    const QString name = s.general ? s.general->nomProjet : QString();
    QString count = QString::number(s.memberCount) + QStringLiteral(" membre");
    if (s.memberCount >= 2)
        count += QLatin1Char('s');
    return name.isEmpty() ? count : name + QStringLiteral(" · ") + count;
}

QString presenceLine(const ConvSummary &s, const ChatStore &store, const QDateTime &now)
{
    const std::int64_t me = store.myId();
    if (s.typing.isEmpty()) {
        if (s.isGeneral())
            return sousTitreGeneral(s);
        if (s.key.isGroup()) {
            QStringList names{QStringLiteral("Toi")};
            for (const Member &m : s.members)
                if (m.userId != me)
                    names << premierMot(m.name);
            return names.size() > 1 ? names.join(QStringLiteral(", "))
                                    : QString::number(s.memberCount) + QStringLiteral(" membres");
        }
        if (store.onlineIds() && store.onlineIds()->contains(s.key.id))
            return QStringLiteral("en ligne");
        if (!s.lastSeenAt)
            return QStringLiteral("Chiffré de bout en bout");
        return QStringLiteral("vu ") + quand(s.lastSeenAt->local(), now);
    }
    const bool recording = s.typing.first() == QLatin1String("recording");
    if (!s.key.isGroup())
        return recording ? QStringLiteral("enregistre un vocal…") : QStringLiteral("écrit…");
    const auto n = s.typing.size();
    if (n < 2)
        return premierMot(s.nameOf(s.typing.firstKey(), me)) + QLatin1Char(' ')
               + (recording ? QStringLiteral("enregistre un vocal…") : QStringLiteral("écrit…"));
    return QString::number(n) + QStringLiteral(" personnes ")
           + (recording ? QStringLiteral("enregistrent…") : QStringLiteral("écrivent…"));
}

}  // namespace brivo::conversation
