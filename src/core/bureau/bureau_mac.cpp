#include "core/bureau/bureau_mac.h"

#include <QUuid>

namespace brivo {

namespace {
QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The text of a key: letters and digits of the keyboard's page, or the character of a logical key.
std::optional<QString> texteTouche(const RaccourciClavier &r)
{
    if (r.usageCode) {
        const std::int64_t page = *r.usageCode >> 16, usage = *r.usageCode & 0xFFFF;
        if (page != 7)
            return std::nullopt;
        if (usage >= 4 && usage <= 29)
            return QString(QChar(u'a' + int(usage - 4)));
        if (usage >= 30 && usage <= 38)
            return QString(QChar(u'1' + int(usage - 30)));
        if (usage == 39)
            return QStringLiteral("0");
        return std::nullopt;
    }
    if (r.keyId && *r.keyId > 32 && *r.keyId < 0x110000) {
        const char32_t c = char32_t(*r.keyId);
        return QString::fromUcs4(&c, 1);
    }
    return std::nullopt;
}
}  // namespace

const RaccourciClavier &RaccourciClavier::parDefaut()
{
    static const RaccourciClavier r{
        uuid(), std::nullopt, kUsageEspace, {QStringLiteral("alt")}, QStringLiteral("system")};
    return r;
}

std::optional<RaccourciClavier> RaccourciClavier::lire(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    RaccourciClavier r;
    const Json *cle = member(json, "key");
    if (cle && cle->is_object()) {
        if (const auto id = intOf(*cle, "keyId"))
            r.keyId = id;
        else if (const auto usage = intOf(*cle, "usageCode"))
            r.usageCode = usage;
    }
    if (!r.keyId && !r.usageCode)
        return std::nullopt;  // "invalid_keyboard_key": the default stays
    if (const Json *mods = member(json, "modifiers"); mods && mods->is_array())
        for (const Json &m : *mods)
            if (m.is_string())
                r.modificateurs << qs(m.get<std::string>());
    r.portee = textOf(json, "scope").value_or(QStringLiteral("system"));
    r.identifiant = textOf(json, "identifier").value_or(uuid());
    return r;
}

Json RaccourciClavier::versJson() const
{
    Json cle = Json::object();
    if (keyId)
        cle["keyId"] = *keyId;
    if (usageCode)
        cle["usageCode"] = *usageCode;
    Json mods = Json::array();
    for (const QString &m : modificateurs)
        mods.push_back(js(m));
    return Json{
        {"identifier", js(identifiant)}, {"key", cle}, {"modifiers", mods}, {"scope", js(portee)}};
}

QString RaccourciClavier::libelle() const
{
    QString s;
    const std::pair<const char *, const char *> symboles[] = {
        {"control", "⌃"}, {"alt", "⌥"}, {"shift", "⇧"}, {"meta", "⌘"}};
    for (const auto &[nom, symbole] : symboles)
        if (modificateurs.contains(QLatin1String(nom)))
            s += QString::fromUtf8(symbole);
    if (usageCode == kUsageEspace)
        return s + QStringLiteral(" Espace");
    QString touche = texteTouche(*this).value_or(QStringLiteral("?"));
    if (touche.size() == 1)
        touche = touche.toUpper();
    return s + touche;
}

QString heureTray(const QDateTime &t, const QDateTime &maintenant)
{
    const QDateTime minuit(maintenant.date().addDays(1), QTime(0, 0), maintenant.timeSpec());
    const QTime h = t.time();
    QString texte = QString::number(h.hour()) + QStringLiteral(" h");
    if (h.minute() != 0)
        texte += QStringLiteral("%1").arg(h.minute(), 2, 10, QChar(u'0'));
    return t < minuit ? texte : QStringLiteral("demain ") + texte;
}

QString etatPosteTexte(const EtatPoste &e, const QDateTime &maintenant)
{
    if (!e.iaLocaleActive)
        return QStringLiteral("IA locale : inactive sur l’instance");
    if (!e.connecte)
        return QStringLiteral("Poste IA : hors ligne");
    if (!e.autorise)
        return QStringLiteral("Poste IA : en attente de validation");
    if (!e.courante) {
        if (e.enPause)
            return e.finPause ? QStringLiteral("Poste IA : en pause jusqu’à ")
                                    + heureTray(*e.finPause, maintenant)
                              : QStringLiteral("Poste IA : en pause");
        if (e.enCours < 1)
            return QStringLiteral("Poste IA : prêt");
        return QStringLiteral("Poste IA : %1 %2 en cours")
            .arg(e.enCours)
            .arg(e.enCours >= 2 ? QStringLiteral("requêtes") : QStringLiteral("requête"));
    }
    QString texte = QStringLiteral("Génère ");
    texte += e.courante->prenom.isEmpty() ? e.courante->titre
                                          : QStringLiteral("pour ") + e.courante->prenom;
    texte += QStringLiteral(" · ") + e.courante->libelle;
    if (e.enFile >= 2)
        texte += QStringLiteral(" (+%1 en attente)").arg(e.enFile - 1);
    return texte;
}

std::int64_t secondesJusquADemain(const QDateTime &maintenant)
{
    const QDateTime demain(maintenant.date().addDays(1), QTime(8, 0), maintenant.timeSpec());
    return maintenant.secsTo(demain);
}

}  // namespace brivo
