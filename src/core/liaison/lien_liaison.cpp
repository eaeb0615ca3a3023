#include "core/liaison/lien_liaison.h"

#include "core/adresses/server_address.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrlQuery>

namespace brivo {

namespace {

const QString kCheminLiaison = QStringLiteral("/mobile/connecter/");

bool estBoucleLocale(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress adresse(host);
    return !adresse.isNull() && adresse.isLoopback();
}

// The fragment read as a query string; none when a pair or its encoding is malformed.
std::optional<QUrlQuery> fragmentEnRequete(const QString &fragment)
{
    for (const QString &paire : fragment.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString nom = paire.section(QLatin1Char('='), 0, 0);
        if (nom.isEmpty())
            return std::nullopt;
    }
    QUrlQuery requete;
    requete.setQuery(fragment);
    if (!fragment.isEmpty() && requete.isEmpty())
        return std::nullopt;
    return requete;
}

}  // namespace

bool adresseExterieureAcceptee(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && estBoucleLocale(url.host());
}

std::optional<QByteArray> decoderB64Url(const QString &text)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z0-9_-]+={0,2}$"));
    if (text.isEmpty() || !motif.match(text).hasMatch())
        return std::nullopt;
    QByteArray brut = text.toLatin1();
    while (brut.endsWith('='))
        brut.chop(1);
    while (brut.size() % 4 != 0)
        brut.append('=');
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        brut, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return r.decoded;
}

QString normaliserCode(const QString &text)
{
    QString out;
    for (const QChar c : text.toUpper())
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out.append(c);
    return out;
}

AnalyseLien analyserLienLiaison(const QString &text)
{
    static const QRegularExpression motifJeton(QStringLiteral("^[A-Za-z0-9_-]{16,128}$"));
    const QUrl u(text.trimmed(), QUrl::StrictMode);
    if (!u.isValid() || !adresseExterieureAcceptee(u))
        return RefusLien::pasUnLien;
    QString chemin = u.path();
    if (!chemin.endsWith(QLatin1Char('/')))
        chemin.append(QLatin1Char('/'));
    if (chemin != kCheminLiaison)
        return RefusLien::adresseSeule;
    const std::optional<QUrlQuery> fragment = fragmentEnRequete(u.fragment(QUrl::FullyEncoded));
    if (!fragment)
        return RefusLien::incomplet;
    const QString jeton = fragment->queryItemValue(QStringLiteral("j"), QUrl::FullyDecoded);
    const std::optional<QByteArray> secret =
        decoderB64Url(fragment->queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded));
    if (!motifJeton.match(jeton).hasMatch() || !secret || secret->size() != kTailleSecretLiaison)
        return RefusLien::incomplet;
    LienLiaison lien{originFromUri(u), jeton, SecretBytes(*secret)};
    return lien;
}

std::optional<QString> lienLiaisonDepuisSchema(const QUrl &uri)
{
    if (uri.scheme() != QLatin1String("dadididi") || uri.host() != QLatin1String("connecter"))
        return std::nullopt;
    const QUrl hote(QUrlQuery(uri).queryItemValue(QStringLiteral("hote"), QUrl::FullyDecoded),
                    QUrl::StrictMode);
    if (!adresseExterieureAcceptee(hote))
        return std::nullopt;
    return QUrl(originFromUri(hote) + kCheminLiaison + QLatin1Char('#')
                + uri.fragment(QUrl::FullyEncoded))
        .toString(QUrl::FullyEncoded);
}

}  // namespace brivo
