#include "local_envois.h"

#include "local_service.h"

#include "core/json/brivo_json.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QUrlQuery>

namespace brivo::local {
namespace {

// Chunks received per upload id: number -> SHA-256 (hex) of the bytes received.
struct Envoi {
    QMap<int, QByteArray> recus;
    int receptions = 0;  // every accepted PUT, duplicates included
};
QHash<QString, Envoi> &envois()
{
    static QHash<QString, Envoi> table;
    return table;
}

// A deterministic model file: byte i is (i * 31 + 7) mod 251.
QByteArray contenuModele(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 31 + 7) % 251);
    return data;
}

HttpResponse modele(const HttpRequest &req, const QString &name)
{
    if (req.method != "GET")
        return detailError(405, "Méthode non autorisée.");
    if (name == QLatin1String("absent.bin"))
        return detailError(404, "Introuvable.");
    bool ok = false;
    const int size = req.query.queryItemValue(QStringLiteral("taille")).toInt(&ok);
    HttpResponse response;
    response.status = 200;
    response.body = contenuModele(ok && size >= 0 && size <= 16 * 1024 * 1024 ? size : 300000);
    response.addHeader("Content-Type", "application/octet-stream");
    return response;
}

HttpResponse paymentMethod(const HttpRequest &req)
{
    if (req.method != "POST")
        return detailError(405, "Méthode non autorisée.");
    const QByteArray auth = req.header("authorization");
    const auto stripeError = [](int status, const char *message) {
        return HttpResponse::json(status, {{"error", {{"message", message}, {"type", "card_error"}}}});
    };
    if (!auth.startsWith("Bearer pk_"))
        return stripeError(401, "Invalid API Key provided.");
    if (!req.header("content-type").startsWith("application/x-www-form-urlencoded"))
        return stripeError(400, "Invalid request.");
    const QUrlQuery form(QString::fromUtf8(req.body));
    const QString number = form.queryItemValue(QStringLiteral("card[number]"));
    if (form.queryItemValue(QStringLiteral("type")) != QLatin1String("card") || number.isEmpty())
        return stripeError(400, "Invalid request.");
    if (number.endsWith(QLatin1String("0002")))
        return stripeError(402, "Your card was declined.");
    if (number.endsWith(QLatin1String("9003")))
        return HttpResponse::json(200, {{"object", "payment_method"}});
    // Echoes the fields (never the number) so that a test can check what was sent.
    Json echo = Json::object();
    for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded))
        if (key != QLatin1String("card[number]") && key != QLatin1String("card[cvc]"))
            echo[ss(key)] = ss(value);
    QStringList keys;
    for (const auto &item : form.queryItems())
        keys << item.first;
    return HttpResponse::json(200, {{"id", "pm_local_" + ss(number.right(4))},
                                    {"object", "payment_method"},
                                    {"champs", ss(keys.join(QLatin1Char(',')))},
                                    {"valeurs", echo}});
}

}  // namespace

std::optional<HttpResponse> routeExterieur(const HttpRequest &req)
{
    static const QString modeles = QStringLiteral("/modeles/");
    if (req.path.startsWith(modeles))
        return modele(req, req.path.mid(modeles.size()));
    if (req.path == QLatin1String("/v1/payment_methods"))
        return paymentMethod(req);
    return std::nullopt;
}

// The access banner of list pages: a fixed banner per page key.
std::optional<HttpResponse> routeRangees(const HttpRequest &req)
{
    static const QRegularExpression pattern(
        QStringLiteral("^/api/v1/rangees-entreprise/([a-z]{1,32})/(?:(masquer|demander)/)?$"));
    const QRegularExpressionMatch match = pattern.match(req.path);
    if (!match.hasMatch())
        return detailError(404, "Introuvable.");
    const QString page = match.captured(1);
    const QString action = match.captured(2);
    if (action.isEmpty()) {
        if (req.method != "GET")
            return detailError(405, "Méthode non autorisée.");
        if (page == u"signature")
            return HttpResponse::json(200, {{"rangees_entreprise",
                                             {{"texte", "  Les signatures de l’entreprise te sont masquées. "}}}});
        if (page == u"code")
            return HttpResponse::json(200, {{"rangees_entreprise",
                                             {{"texte", "Dépôts réservés."}, {"action", " Demander à l’admin "}}}});
        if (page == u"vide")
            return HttpResponse::json(200, {{"rangees_entreprise", {{"texte", "   "}}}});
        return HttpResponse::json(200, {{"rangees_entreprise", nullptr}});
    }
    if (req.method != "POST")
        return detailError(405, "Méthode non autorisée.");
    if (action == u"masquer")
        return HttpResponse::noContent();
    if (page == u"signature")
        return HttpResponse::json(200, {{"ok", true}});
    if (page == u"code")
        return HttpResponse::json(200, {{"ok", "true"}, {"message", ""}});
    if (page == u"sivane")
        return HttpResponse::json(403, {{"detail", " Refusé par l’administrateur. "}});
    return HttpResponse::json(200, {{"ok", true}, {"message", "Demande transmise à Léa."}});
}

std::optional<HttpResponse> routeEnvois(const HttpRequest &req)
{
    if (req.path.startsWith(QLatin1String("/api/v1/rangees-entreprise/")))
        return routeRangees(req);
    // /api/v1/envois-morceaux/<envoi>/ and /api/v1/envois-morceaux/<envoi>/<numero>/
    static const QRegularExpression pattern(
        QStringLiteral("^/api/v1/envois-morceaux/([A-Za-z0-9_-]{1,64})/(?:(\\d{1,7})/)?$"));
    if (!req.path.startsWith(QLatin1String("/api/v1/envois-morceaux/")))
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(req.path);
    if (!match.hasMatch())
        return detailError(404, "Introuvable.");
    const QString id = match.captured(1);
    if (match.captured(2).isEmpty()) {
        if (req.method != "GET")
            return detailError(405, "Méthode non autorisée.");
        const Envoi envoi = envois().value(id);
        Json recus = Json::array();
        Json digests = Json::object();
        for (auto it = envoi.recus.cbegin(); it != envoi.recus.cend(); ++it) {
            recus.push_back(it.key());
            digests[std::to_string(it.key())] = it.value().toStdString();
        }
        return HttpResponse::json(200, {{"recus", recus}, {"sha256", digests},
                                        {"receptions", envoi.receptions}});
    }
    if (req.method != "PUT")
        return detailError(405, "Méthode non autorisée.");
    const int numero = match.captured(2).toInt();
    const QByteArray digest =
        QCryptographicHash::hash(req.body, QCryptographicHash::Sha256).toHex();
    if (req.header("x-sha256") != digest)
        return detailError(400, "Empreinte du morceau incorrecte.", "empreinte");
    Envoi &envoi = envois()[id];
    envoi.recus.insert(numero, digest);
    ++envoi.receptions;
    return HttpResponse::json(201, {{"numero", numero}, {"sha256", digest.toStdString()}});
}

}  // namespace brivo::local
