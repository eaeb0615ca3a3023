// Services outside the Brivo service that the client reaches: the download of a model file
// and the card processor's payment-method creation.

#include <QUrlQuery>

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

// A deterministic model file: byte i is (i * 31 + 7) mod 251.
QByteArray contenuModele(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 31 + 7) % 251);
    return data;
}

HttpResponse modele(const Call &call)
{
    const HttpRequest &req = call.request;
    const QString name = call.param(QStringLiteral("nom"));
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

HttpResponse paymentMethod(const Call &call)
{
    const HttpRequest &req = call.request;
    const QByteArray auth = req.header("authorization");
    const auto stripeError = [](int status, const char *message) {
        return HttpResponse::json(status,
                                  {{"error", {{"message", message}, {"type", "card_error"}}}});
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

BRIVO_STAND_IN_MODULE(exterieur)
{
    context.routes.add("GET", QStringLiteral("/modeles/{nom:path}"), Access::Public, modele);
    context.routes.add("POST", QStringLiteral("/v1/payment_methods"), Access::Public,
                       paymentMethod);
}

}  // namespace brivo::local
