// Demo conversations of the chat (with --demo only). Julien and Sophie get chat key pairs at
// the first demo start (kept in the store, published like a client's); once Camille has
// published her key, a few direct conversations and the "Général" group are written for her,
// sealed as clients seal them (NaCl box between the two keys, group keys sealed per member),
// through the chat's own routes. Julien answers Camille's direct messages with a short line.
// Under --control they are off until a test turns them on.

#include <QByteArray>
#include <QDateTime>
#include <QScopeGuard>

#include <algorithm>

#include <span>

#include <sodium.h>

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_chat_hooks.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kKeys = QStringLiteral("chat_demo/keys");
const QString kSeeded = QStringLiteral("chat_demo/seeded");
const QString kRecords = QStringLiteral("e2ee/records");
const QString kMessages = QStringLiteral("chat/messages");
const QString kGroups = QStringLiteral("chat/groups");
const QString kCounters = QStringLiteral("chat/counters");

constexpr const char *kCamille = "camille.durand@brivo-demo.fr";
constexpr const char *kJulien = "julien.moreau@brivo-demo.fr";
constexpr const char *kSophie = "sophie.lambert@brivo-demo.fr";

enum class Who { camille, julien, sophie };

struct Line {
    Who from;
    int minutesAgo;
    const char *text;
};

const Line kWithJulien[] = {
    {Who::julien, 95,
     "Bonjour Camille, j’ai eu le Restaurant Les Halles au téléphone : ils sont partants pour "
     "le devis de la salle."},
    {Who::camille, 90, "Excellente nouvelle ! Tu peux m’envoyer la proposition avant midi ?"},
    {Who::julien, 88, "Oui, je finalise les quantités et je te l’envoie."},
    {Who::julien, 20, "C’est envoyé. On en parle au point de 14 h ?"},
};
const Line kWithSophie[] = {
    {Who::sophie, 180,
     "Bonjour Camille, la facture F-2026-118 des Halles est toujours impayée : je les relance ?"},
    {Who::camille, 170, "Oui, merci Sophie. Mets-moi en copie."},
    {Who::sophie, 45, "Petit rappel : la déclaration de TVA est à envoyer avant le 24 décembre."},
};
// The company's "Général", as the home page's card shows it: three unread, Julien last.
const Line kGeneral[] = {
    {Who::camille, 240,
     "Bonjour à tous ! Le repas de fin d’année est confirmé jeudi midi, au bouchon de la rue "
     "Mercière."},
    {Who::sophie, 230, "Parfait, je réserve pour toute l’équipe."},
    {Who::julien, 60, "Les nouveaux badges du parking de la Part-Dieu sont à l’accueil."},
    {Who::julien, 10, "Livraison des nappes en lin confirmée pour 16 h 30, quai Saint-Vincent."},
};
constexpr std::int64_t kGeneralId = 42;  // the id of the home page's card
// Julien's answers, in turn.
const char *const kAnswers[] = {
    "Bien reçu, je m’en occupe.",
    "D’accord, je te tiens au courant dans l’après-midi.",
    "Ça marche, merci Camille !",
};

QString b64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }
QByteArray unb64(const QString &text) { return QByteArray::fromBase64(text.toLatin1()); }

QByteArray randomBytes(std::size_t n)
{
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    randombytes_buf(out.data(), n);
    return out;
}

auto *u8(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }
const auto *u8(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.data()); }

struct Sealed {
    QString ct;
    QString nonce;
};

// Secretbox of a UTF-8 text under a 32-byte key.
Sealed secretbox(const QByteArray &key, const QString &text)
{
    const QByteArray plain = text.toUtf8();
    const QByteArray nonce = randomBytes(crypto_secretbox_NONCEBYTES);
    QByteArray ct(plain.size() + qsizetype(crypto_secretbox_MACBYTES), Qt::Uninitialized);
    if (crypto_secretbox_easy(u8(ct), u8(plain), plain.size(), u8(nonce), u8(key)) != 0)
        return {};
    return {b64(ct), b64(nonce)};
}

struct KeyPair {
    QByteArray pub;
    QByteArray priv;
};

struct ChatDemo {
    ModuleContext &ctx;
    bool enabled = false;

    std::optional<Account> account(const char *email) const
    {
        for (const Account &a : allAccounts(ctx.store))
            if (a.profile.value("email", "") == email)
                return a;
        return std::nullopt;
    }
    std::optional<QString> publishedKey(std::int64_t user) const
    {
        const auto record = ctx.store.document(kRecords, QString::number(user));
        return record ? textOf(*record, "public_key") : std::nullopt;
    }
    // The demo key pair of a user, when it is still the one the user has published.
    std::optional<KeyPair> keyPair(std::int64_t user) const
    {
        const auto stored = ctx.store.document(kKeys, QString::number(user));
        if (!stored)
            return std::nullopt;
        KeyPair k{unb64(qs((*stored)["public_key"].get<std::string>())),
                  unb64(qs((*stored)["secret_key"].get<std::string>()))};
        if (publishedKey(user) != b64(k.pub))
            return std::nullopt;
        return k;
    }

    // First demo start: a key pair for each colleague who has none published yet.
    void prepare()
    {
        for (const char *email : {kJulien, kSophie}) {
            const auto a = account(email);
            if (!a || publishedKey(a->id()))
                continue;
            QByteArray pub(crypto_box_PUBLICKEYBYTES, Qt::Uninitialized);
            QByteArray priv(crypto_box_SECRETKEYBYTES, Qt::Uninitialized);
            crypto_box_keypair(u8(pub), u8(priv));
            ctx.store.putDocument(kKeys, QString::number(a->id()),
                                  {{"public_key", ss(b64(pub))}, {"secret_key", ss(b64(priv))}});
            sodium_memzero(priv.data(), std::size_t(priv.size()));
            ctx.store.putDocument(kRecords, QString::number(a->id()),
                                  {{"public_key", ss(b64(pub))},
                                   {"encrypted_private_key", ss(b64(randomBytes(72)))},
                                   {"salt", ss(b64(randomBytes(16)))}});
        }
    }

    // A request to the chat's own route, made as `as`.
    std::optional<Json> call(const Account &as, const QByteArray &method, const QString &path,
                             const Json &body) const
    {
        HttpRequest req;
        req.method = method;
        req.path = path;
        req.body = QByteArray::fromStdString(body.dump());
        req.headers.insert("content-type", "application/json");
        const RouteRegistry::Match match = ctx.routes.match(method, path);
        if (!match.route)
            return std::nullopt;
        const Call c{req, match.params, Caller{as, {}, {}, {}}};
        const HttpResponse r = match.route->handler(c);
        if (r.status < 200 || r.status >= 300)
            return std::nullopt;
        return Json::parse(r.body.toStdString(), nullptr, false);
    }
    // Dates the stored message back, as if written `minutesAgo` minutes ago.
    void backdate(const Json &posted, int minutesAgo)
    {
        const auto id = intOf(posted, "id");
        auto row = id ? ctx.store.row(kMessages, *id) : std::nullopt;
        if (!row)
            return;
        row->data["timestamp"] = ss(ctx.clock()
                                        .now()
                                        .toUTC()
                                        .addSecs(-60LL * minutesAgo)
                                        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
        ctx.store.update(kMessages, row->id, row->data);
    }

    // The direct key of `from` and `to` (crypto_box_beforenm), the same on both sides.
    static QByteArray directKey(const QByteArray &peerPub, const QByteArray &priv)
    {
        QByteArray k(crypto_box_BEFORENMBYTES, Qt::Uninitialized);
        if (crypto_box_beforenm(u8(k), u8(peerPub), u8(priv)) != 0)
            return {};
        return k;
    }

    bool sendDirect(const Account &from, const Account &to, const QByteArray &key,
                    const QString &text, int minutesAgo)
    {
        const Sealed s = secretbox(key, text);
        const auto posted = call(
            from, "POST", QStringLiteral("/chat/send/"),
            {{"recipient_id", to.id()}, {"encrypted_content", ss(s.ct)}, {"nonce", ss(s.nonce)}});
        if (posted && minutesAgo > 0)
            backdate(*posted, minutesAgo);
        return posted.has_value();
    }

    void seedDirect(const Account &camille, const QByteArray &camillePub, const Account &peer,
                    const KeyPair &peerKeys, std::span<const Line> lines)
    {
        const QByteArray key = directKey(camillePub, peerKeys.priv);
        if (key.isEmpty())
            return;
        for (const Line &l : lines)
            sendDirect(l.from == Who::camille ? camille : peer,
                       l.from == Who::camille ? peer : camille, key, QString::fromUtf8(l.text),
                       l.minutesAgo);
    }

    // "Général": created by Julien, its key sealed for each member by him.
    void seedGeneral(const Account &camille, const QByteArray &camillePub, const Account &julien,
                     const KeyPair &julienKeys, const Account &sophie, const KeyPair &sophieKeys)
    {
        // The id of the home page's card, unless groups already took it.
        const std::int64_t counter = ctx.store.document(kCounters, QStringLiteral("group"))
                                         .value_or(Json(0))
                                         .get<std::int64_t>();
        if (counter < kGeneralId - 1)
            ctx.store.putDocument(kCounters, QStringLiteral("group"), kGeneralId - 1);
        const auto group = call(julien, "POST", QStringLiteral("/chat/groups/"),
                                {{"name", "Général"},
                                 {"description", "Toute l’équipe"},
                                 {"member_ids", {camille.id(), sophie.id()}}});
        const auto gid = group ? intOf(*group, "id") : std::nullopt;
        if (!gid)
            return;
        const QByteArray groupKey = randomBytes(crypto_secretbox_KEYBYTES);
        Json shares = Json::array();
        for (const auto &[user, pub] :
             {std::pair{camille.id(), camillePub}, std::pair{julien.id(), julienKeys.pub},
              std::pair{sophie.id(), sophieKeys.pub}}) {
            const QByteArray nonce = randomBytes(crypto_box_NONCEBYTES);
            QByteArray sealed(groupKey.size() + qsizetype(crypto_box_MACBYTES), Qt::Uninitialized);
            if (crypto_box_easy(u8(sealed), u8(groupKey), groupKey.size(), u8(nonce), u8(pub),
                                u8(julienKeys.priv))
                != 0)
                return;
            shares.push_back({{"user_id", user},
                              {"encrypted_group_key", ss(b64(sealed))},
                              {"nonce", ss(b64(nonce))}});
        }
        if (auto stored = ctx.store.document(kGroups, QString::number(*gid))) {
            (*stored)["general"] = {{"entreprise", true},
                                    {"nom_projet", "Groupe Durand & Fils"},
                                    {"couleur", "#5B6CFF"},
                                    {"initiales", "DF"},
                                    {"courant", true}};
            ctx.store.putDocument(kGroups, QString::number(*gid), *stored);
        }
        // Its "created" line comes before the first message.
        const int first = std::ranges::max(kGeneral, {}, &Line::minutesAgo).minutesAgo + 5;
        for (const StoredRow &r : ctx.store.allRows(kMessages))
            if (r.data.value("group_id", std::int64_t(0)) == *gid
                && r.data.value("kind", "") == "system")
                backdate({{"id", r.id}}, first);
        const QString keys = QStringLiteral("/chat/groups/%1/keys/").arg(*gid);
        if (!call(julien, "POST", keys, {{"key_version", 1}, {"shares", shares}}))
            return;
        for (const Line &l : kGeneral) {
            const Sealed s = secretbox(groupKey, QString::fromUtf8(l.text));
            const Account &from = l.from == Who::julien   ? julien
                                  : l.from == Who::sophie ? sophie
                                                          : camille;
            const auto posted = call(from, "POST", QStringLiteral("/chat/send/"),
                                     {{"group_id", *gid},
                                      {"encrypted_content", ss(s.ct)},
                                      {"nonce", ss(s.nonce)},
                                      {"key_version", 1}});
            if (posted)
                backdate(*posted, l.minutesAgo);
        }
    }

    // Before Camille reads her chat: her demo conversations, once, when her key is published.
    void seedFor(std::int64_t user)
    {
        const auto camille = account(kCamille);
        if (!camille || camille->id() != user || ctx.store.document(kSeeded, QString::number(user)))
            return;
        const auto camillePub = publishedKey(user);
        const auto julien = account(kJulien);
        const auto sophie = account(kSophie);
        if (!camillePub || !julien || !sophie)
            return;
        const QByteArray pub = unb64(*camillePub);
        const auto julienKeys = keyPair(julien->id());
        const auto sophieKeys = keyPair(sophie->id());
        if (pub.size() != crypto_box_PUBLICKEYBYTES || !julienKeys || !sophieKeys)
            return;
        ctx.store.putDocument(kSeeded, QString::number(user), true);
        // History, not news: no realtime frames (Camille reads it in the answer she waits for).
        setChatQuiet(ctx, true);
        const auto loud = qScopeGuard([this]() { setChatQuiet(ctx, false); });
        seedGeneral(*camille, pub, *julien, *julienKeys, *sophie, *sophieKeys);
        seedDirect(*camille, pub, *sophie, *sophieKeys, kWithSophie);
        seedDirect(*camille, pub, *julien, *julienKeys, kWithJulien);
    }

    // Camille writes to Julien: he answers a short line, in turn.
    void answer(std::int64_t user, const Json &frame)
    {
        const auto camille = account(kCamille);
        const auto julien = account(kJulien);
        if (!camille || !julien || camille->id() != user || textOf(frame, "type") != "message"
            || intOf(frame, "recipient_id") != julien->id())
            return;
        const auto camillePub = publishedKey(user);
        const auto julienKeys = keyPair(julien->id());
        if (!camillePub || !julienKeys)
            return;
        const QByteArray key = directKey(unb64(*camillePub), julienKeys->priv);
        if (key.isEmpty())
            return;
        const QString turnKey = QStringLiteral("answers:%1").arg(user);
        const std::int64_t turn =
            ctx.store.document(kSeeded, turnKey).value_or(Json(0)).get<std::int64_t>();
        ctx.store.putDocument(kSeeded, turnKey, turn + 1);
        sendDirect(*julien, *camille, key, QString::fromUtf8(kAnswers[turn % std::size(kAnswers)]),
                   0);
    }
};

}  // namespace

BRIVO_STAND_IN_MODULE(chat_demo)
{
    if (!context.config.demo)
        return;
    if (sodium_init() < 0)
        return;
    // Under test control the conversations stay out of the other tests' way: a test turns
    // them on with "/__control__/chat-demo".
    auto demo = std::make_shared<ChatDemo>(ChatDemo{context, !context.config.control});
    context.onDemo([demo]() {
        if (demo->enabled)
            demo->prepare();
    });
    context.addControl(QStringLiteral("chat-demo"), [demo](const Json &) {
        demo->enabled = true;
        demo->prepare();
        return HttpResponse::json(200, {{"enabled", true}});
    });
    onChatRead(context, [demo](std::int64_t user) {
        if (demo->enabled)
            demo->seedFor(user);
    });
    context.onFrame([demo](std::int64_t user, const Json &frame) {
        if (demo->enabled)
            demo->answer(user, frame);
    });
}

}  // namespace brivo::local
