#include "features/chat/conversation/agents_messagerie.h"

#include "core/erreurs/launch.h"
#include "core/realtime/realtime_hub.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/content.h"
#include "features/chat/core/conv_summary.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace brivo::conversation {

using namespace chat;

namespace {

std::optional<QString> texteDe(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return qs(it->get<std::string>());
}

std::optional<std::int64_t> entierDe(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        bool ok = false;
        const std::int64_t v = qs(it->get<std::string>()).toLongLong(&ok);
        if (ok)
            return v;
    }
    return std::nullopt;
}

}  // namespace

std::optional<AgentLigne> AgentLigne::depuis(const Json &row)
{
    if (!row.is_object())
        return std::nullopt;
    const auto cle = texteDe(row, "cle");
    if (!cle || cle->isEmpty())
        return std::nullopt;
    AgentLigne a;
    a.cle = *cle;
    a.prenom = texteDe(row, "prenom").value_or(*cle);
    a.metier = texteDe(row, "metier").value_or(QString());
    a.nonLus = entierDe(row, "non_lus").value_or(0);
    if (const auto it = row.find("travail"); it != row.end() && it->is_object())
        a.etat = texteDe(*it, "etat").value_or(QString());
    if (const auto t = texteDe(row, "teinte"); t && QColor::isValidColorName(*t))
        a.teinte = QColor::fromString(*t);
    return a;
}

AgentsMessagerie &AgentsMessagerie::instance()
{
    static auto *a = new AgentsMessagerie;
    return *a;
}

QString AgentsMessagerie::plat(const QString &text)
{
    static const QString from = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ");
    static const QString to = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");
    QString out = text.toLower();
    for (QChar &c : out) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return out;
}

QCoro::Task<void> AgentsMessagerie::demarrer()
{
    if (started_)
        co_return;
    started_ = true;
    if (!sub_)
        sub_ = connect(&RealtimeHub::instance(), &RealtimeHub::evenement, this,
                       [this](const Json &frame) { surTrame(frame); });
    co_await relire();
}

void AgentsMessagerie::arreter()
{
    started_ = false;
    ++generation_;
    disconnect(sub_);
    sub_ = {};
    relecture_.stop();
    agents_.clear();
    nonLusTotal_ = 0;
    emit agentsChanged();
}

QCoro::Task<void> AgentsMessagerie::relire()
{
    const int generation = generation_;
    Json answer;
    try {
        answer = co_await chatGet(QStringLiteral("/chat/agents/"));
    } catch (...) {
        co_return;  // the rows stay as they were
    }
    if (generation != generation_ || !started_)
        co_return;
    std::vector<AgentLigne> rows;
    if (answer.is_array())
        for (const Json &r : answer)
            if (auto a = AgentLigne::depuis(r))
                rows.push_back(std::move(*a));
    agents_ = std::move(rows);
    recompter();
    emit agentsChanged();
}

void AgentsMessagerie::recompter()
{
    nonLusTotal_ = 0;
    for (const AgentLigne &a : agents_)
        nonLusTotal_ += a.nonLus;
}

const AgentLigne *AgentsMessagerie::agentDuMot(const QString &word) const
{
    const QString w = plat(word);
    if (!started_ || w.isEmpty() || w == QLatin1String("tous"))
        return nullptr;
    for (const AgentLigne &a : agents_)
        if (plat(a.prenom) == w || plat(a.cle) == w)
            return &a;
    return nullptr;
}

std::vector<const AgentLigne *> AgentsMessagerie::agentsNommes(const QString &text) const
{
    static const QRegularExpression re(QStringLiteral("@(\\p{L}[\\p{L}_-]*)"));
    std::vector<const AgentLigne *> out;
    for (auto it = re.globalMatch(text); it.hasNext() && int(out.size()) < kMaxNommes;) {
        const AgentLigne *a = agentDuMot(it.next().captured(1));
        if (a && std::find(out.begin(), out.end(), a) == out.end())
            out.push_back(a);
    }
    return out;
}

std::vector<const AgentLigne *> AgentsMessagerie::suggestions(const QString &prefix) const
{
    std::vector<const AgentLigne *> out;
    if (!started_)
        return out;
    const QString p = plat(prefix);
    for (const AgentLigne &a : agents_) {
        if (plat(a.prenom) == QLatin1String("tous"))
            continue;
        if (p.isEmpty() || plat(a.prenom).startsWith(p) || plat(a.cle).startsWith(p)
            || plat(a.metier).contains(p))
            out.push_back(&a);
        if (int(out.size()) >= kMaxSuggestions)
            break;
    }
    return out;
}

std::optional<QColor> AgentsMessagerie::teinte(const QString &cle) const
{
    for (const AgentLigne &a : agents_)
        if (a.cle == cle)
            return a.teinte;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AgentsMessagerie::surEnvoi(std::shared_ptr<ChatRoom> room,
                                                               QString text)
{
    if (!started_ || !room)
        co_return std::nullopt;
    std::vector<AgentLigne> nommes;
    for (const AgentLigne *a : agentsNommes(text))
        nommes.push_back(*a);  // a copy: the rows may be replaced while this waits
    if (nommes.empty())
        co_return std::nullopt;
    ChatStore &store = ChatStore::instance();
    Json contexte = Json::array();
    const auto &m = room->messages;
    const std::size_t from = m.size() > 40 ? m.size() - 40 : 0;
    for (std::size_t i = from; i < m.size(); ++i)
        if (const auto *t = m[i]->content ? m[i]->content->as<TextContent>() : nullptr)
            contexte.push_back(
                {{"auteur", ss(store.displayName(m[i]->senderId, room->summary().get()))},
                 {"texte", ss(t->text)}});
    while (contexte.size() > std::size_t(kMaxContexte))
        contexte.erase(contexte.begin());
    std::optional<QString> toast;
    for (const AgentLigne &a : nommes) {
        const Json body = {{"genre", room->key.isGroup() ? "group" : "dm"},
                           {"id", room->key.id},
                           {"texte", ss(text)},
                           {"contexte", contexte}};
        try {
            co_await chatPost(QStringLiteral("/chat/agents/")
                                  + QString::fromLatin1(QUrl::toPercentEncoding(a.cle))
                                  + QStringLiteral("/mention/"),
                              body);
            toast = a.prenom + QStringLiteral(" s’en occupe : sa réponse arrivera ici.");
        } catch (...) {
            toast = a.prenom + QStringLiteral(" n’a pas pu prendre ta demande.");
        }
    }
    relecture_.start(kRelireMs, [this]() { launch(this, relire()); });
    co_return toast;
}

QCoro::Task<int> AgentsMessagerie::posterReponses()
{
    if (!started_ || posting_)
        co_return 0;
    posting_ = true;
    int posted = 0;
    try {
        const Json list = co_await chatGet(QStringLiteral("/chat/agents/mentions/"));
        const Json mentions =
            list.is_object() && list.contains("mentions") && list["mentions"].is_array()
                ? list["mentions"]
                : Json::array();
        for (const Json &entry : mentions) {
            if (!entry.is_object())
                continue;
            const auto id = entierDe(entry, "id");
            if (!id)
                continue;
            const QString base = QStringLiteral("/chat/agents/mentions/%1/").arg(*id);
            Json r;
            try {
                r = co_await chatPost(base + QStringLiteral("reserver/"));
            } catch (...) {
                continue;  // another device took it
            }
            const auto ident = r.is_object() ? entierDe(r, "ident") : std::nullopt;
            bool ok = false;
            if (ident) {
                const ConvKey key = texteDe(r, "genre") == QStringLiteral("group")
                                        ? ConvKey::group(*ident)
                                        : ConvKey::dm(*ident);
                // Only into a conversation this engine knows: an answer is never sent to a
                // conversation the user has not got.
                if (ChatStore::instance().summaryIfAny(key)) {
                    Json payload = {{"t", "text"},
                                    {"text", r.value("texte", "")},
                                    {"ag",
                                     {{"cle", r.value("agent", "")},
                                      {"prenom", r.value("prenom", "")},
                                      {"pour", r.value("pour", "")}}}};
                    SendOptions options;
                    options.replyTo = entierDe(r, "reponse_a");
                    try {
                        auto room = ChatStore::instance().room(key);
                        ok = bool(co_await room->sendPayload(payloadText(payload), options));
                    } catch (...) {
                        ok = false;
                    }
                }
            }
            try {
                co_await chatPost(base
                                  + (ok ? QStringLiteral("postee/") : QStringLiteral("relacher/")));
            } catch (...) {
            }
            posted += ok ? 1 : 0;
        }
    } catch (...) {
    }
    posting_ = false;
    co_return posted;
}

QCoro::Task<void> AgentsMessagerie::marquerLu(QString cle)
{
    for (AgentLigne &a : agents_)
        if (a.cle == cle)
            a.nonLus = 0;
    recompter();
    emit agentsChanged();
    try {
        co_await chatPost(QStringLiteral("/chat/agents/")
                          + QString::fromLatin1(QUrl::toPercentEncoding(cle))
                          + QStringLiteral("/lu/"));
    } catch (...) {
    }
}

void AgentsMessagerie::surTrame(const Json &frame)
{
    const std::string type = frame.is_object() ? frame.value("type", "") : "";
    if (type == "agent_mention") {
        launch(this, [](AgentsMessagerie *self) -> QCoro::Task<void> {
            co_await self->posterReponses();
        }(this));
        return;
    }
    if (type == "agent_travail" || type == "agent_suivi")
        relecture_.start(kRelireMs, [this]() { launch(this, relire()); });
}

}  // namespace brivo::conversation
