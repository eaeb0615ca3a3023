#include "core/paiement/carte_stripe.h"

#include "core/api/http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace brivo {
namespace {

QString &adresse()
{
    static QString value = QStringLiteral(BRIVO_STRIPE_ADRESSE);
    return value;
}

QNetworkAccessManager *transport()
{
    static QPointer<QNetworkAccessManager> nam;
    if (!nam)
        nam = new QNetworkAccessManager(QCoreApplication::instance());
    return nam;
}

void ajouterChamp(QByteArray &form, const char *cle, const QString &valeur)
{
    if (!form.isEmpty())
        form.append('&');
    form.append(QUrl::toPercentEncoding(QString::fromLatin1(cle), "[]"));
    form.append('=');
    form.append(QUrl::toPercentEncoding(valeur));
}

}  // namespace

QString adresseStripe() { return adresse(); }
void setAdresseStripe(QString a) { adresse() = std::move(a); }

QString chiffresSeuls(const QString &texte)
{
    QString out;
    for (QChar c : texte)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

bool numeroCarteValide(const QString &texte)
{
    const QString d = chiffresSeuls(texte);
    if (d.size() < 12 || d.size() > 19)
        return false;
    int somme = 0;
    bool doubler = false;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        int v = d.at(i).unicode() - u'0';
        if (doubler) {
            v *= 2;
            if (v > 9)
                v -= 9;
        }
        somme += v;
        doubler = !doubler;
    }
    return somme % 10 == 0;
}

std::optional<std::pair<int, int>> lireExpiration(const QString &texte, QDate aujourdhui)
{
    static const QRegularExpression forme(
        QStringLiteral("^\\s*(\\d{1,2})\\s*/\\s*(\\d{2}|\\d{4})\\s*$"));
    const QRegularExpressionMatch m = forme.match(texte);
    if (!m.hasMatch())
        return std::nullopt;
    const int mois = m.captured(1).toInt();
    int annee = m.captured(2).toInt();
    if (annee < 100)
        annee += 2000;
    if (mois < 1 || mois > 12)
        return std::nullopt;
    if (annee < aujourdhui.year() || (annee == aujourdhui.year() && mois < aujourdhui.month()))
        return std::nullopt;
    return std::pair{mois, annee};
}

std::optional<QString> manqueCarte(const QString &cvc, const QString &expiration,
                                   const QString &numero, QDate aujourdhui)
{
    if (!numeroCarteValide(numero))
        return textes_paiement::kNumeroInvalide;
    if (!lireExpiration(expiration, aujourdhui))
        return textes_paiement::kExpiration;
    const qsizetype n = chiffresSeuls(cvc).size();
    if (n < 3 || n > 4)
        return textes_paiement::kCvc;
    return std::nullopt;
}

bool clePubliable(const QString &cle)
{
    static const QRegularExpression forme(QStringLiteral("^pk_(test|live)_[A-Za-z0-9]+$"));
    return forme.match(cle).hasMatch();
}

QCoro::Task<QString> creerCarteStripe(QString cle, QString cvc, QString expiration, QString nom,
                                      QString numero)
{
    if (!clePubliable(cle))
        throw PaiementErreur(textes_paiement::kNonConfigure);
    if (std::optional<QString> probleme = manqueCarte(cvc, expiration, numero))
        throw PaiementErreur(*probleme);
    const std::pair<int, int> date = *lireExpiration(expiration);

    QByteArray form;
    ajouterChamp(form, "type", QStringLiteral("card"));
    ajouterChamp(form, "card[number]", chiffresSeuls(numero));
    ajouterChamp(form, "card[exp_month]", QString::number(date.first));
    ajouterChamp(form, "card[exp_year]", QString::number(date.second));
    ajouterChamp(form, "card[cvc]", chiffresSeuls(cvc));
    if (const QString n = nom.trimmed(); !n.isEmpty())
        ajouterChamp(form, "billing_details[name]", n);

    HttpClientOptions options;
    options.baseUrl = adresseStripe();
    options.connectTimeoutMs = 10000;
    options.receiveTimeoutMs = 20000;
    options.maxRedirects = 0;
    std::shared_ptr<HttpClient> client = HttpClient::create(options, transport());
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/v1/payment_methods");
    request.headers.append({"Authorization", "Bearer " + cle.toUtf8()});
    request.body = RawBody{"application/x-www-form-urlencoded", std::move(form)};

    std::optional<HttpResponse> reponse;
    std::optional<QString> echec;
    try {
        reponse = co_await client->fetch(std::move(request));
    } catch (const HttpError &e) {
        echec = textes_paiement::kInjoignable;
        if (e.response() && e.response()->json) {
            const Json *erreur = member(*e.response()->json, "error");
            if (const std::optional<QString> m = erreur ? textOf(*erreur, "message") : std::nullopt;
                m && !m->isEmpty())
                echec = *m;
        }
    }
    if (echec)
        throw PaiementErreur(*echec);
    const QString id = reponse->json ? textOf(*reponse->json, "id").value_or(QString()) : QString();
    if (!id.startsWith(QLatin1String("pm_")))
        throw PaiementErreur(textes_paiement::kRefusee);
    co_return id;
}

QString formatNumero(const QString &saisie)
{
    const QString d = chiffresSeuls(saisie).left(19);
    QString out;
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out.append(QLatin1Char(' '));
        out.append(d.at(i));
    }
    return out;
}

QString formatExpiration(const QString &saisie)
{
    const QString d = chiffresSeuls(saisie).left(4);
    if (d.size() <= 2)
        return d;
    return d.left(2) + QLatin1Char('/') + d.mid(2);
}

QList<CarteEnregistree> CarteEnregistree::depuis(const Json *valeur)
{
    QList<CarteEnregistree> cartes;
    if (!valeur || valeur->is_null())
        return cartes;
    if (!valeur->is_array())
        throw std::invalid_argument("saved cards: not a list");
    for (const Json &e : *valeur) {
        if (!e.is_object())
            continue;
        const Json *id = member(e, "id");
        const QString ident = id && !id->is_null() ? asText(*id) : QString();
        if (!ident.startsWith(QLatin1String("pm_")))
            continue;
        const auto texte = [&e](const char *cle, const QString &defaut) {
            const Json *v = member(e, cle);
            return v && !v->is_null() ? asText(*v) : defaut;
        };
        cartes.append(
            {ident, texte("libelle", QStringLiteral("Carte")), texte("expire", QString())});
    }
    return cartes;
}

Confirmation Confirmation::depuis(const Json &objet)
{
    const auto texte = [&objet](const char *cle) {
        const Json *v = member(objet, cle);
        return v && !v->is_null() ? asText(*v) : QString();
    };
    return {texte("statut"), texte("redirection"), texte("message")};
}

void SaisieCarte::poserCartes(QList<CarteEnregistree> cartes)
{
    cartes_ = std::move(cartes);
    choisie_ = cartes_.isEmpty() ? std::nullopt : std::optional<QString>(cartes_.first().id);
    emit changed();
}

void SaisieCarte::choisir(std::optional<QString> id)
{
    choisie_ = std::move(id);
    emit changed();
}

std::optional<QString> SaisieCarte::manque(QDate aujourdhui) const
{
    if (choisie_)
        return std::nullopt;
    return manqueCarte(cvc, expiration, numero, aujourdhui);
}

QCoro::Task<QString> SaisieCarte::moyen(QString cle)
{
    if (choisie_) {
        QString id = *choisie_;
        co_return id;
    }
    QString c = cvc, e = expiration, n = nom, num = numero;
    QString id = co_await creerCarteStripe(std::move(cle), std::move(c), std::move(e), std::move(n),
                                           std::move(num));
    co_return id;
}

}  // namespace brivo
