#include "runner/brivo_systeme.h"

#include "core/channels/method_channel.h"
#include "core/services/clock.h"
#include "runner/brivo_instantane.h"
#include "runner/brivo_liens.h"
#include "runner/index_recherche.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

namespace brivo::runner {

namespace {

std::optional<MethodChannel> &canal()
{
    static std::optional<MethodChannel> c;
    return c;
}

void effacerInstantane() { QSettings().remove(BrivoInstantane::kCle); }

// No desktop widget reads the snapshot on this system, so there are no timelines to reload.

void gerer(const MethodCall &appel, const MethodReply &reponse)
{
    const QString &m = appel.method;
    const ChannelValue &args = appel.arguments;
    if (m == QLatin1String("ecrireInstantane")) {
        const ChannelValue &json = args["json"];
        if (json.isString())
            QSettings().setValue(BrivoInstantane::kCle, json.toString());
        else
            effacerInstantane();
        reponse.success();
    } else if (m == QLatin1String("effacerInstantane")) {
        effacerInstantane();
        reponse.success();
    } else if (m == QLatin1String("spotlightIndexer")) {
        const ChannelValue &domaine = args["domaine"];
        const ChannelValue &items = args["items"];
        bool listeDeMaps = items.isList();
        for (const ChannelValue &item : items.toList())
            listeDeMaps = listeDeMaps && item.isMap();
        if (domaine.isString() && listeDeMaps)
            BrivoSysteme::indexer(domaine.toString(), items.toList());
        reponse.success();
    } else if (m == QLatin1String("spotlightVider")) {
        const ChannelValue &domaine = args["domaine"];
        const std::optional<QString> d =
            domaine.isString() ? std::optional<QString>(domaine.toString()) : std::nullopt;
        BrivoSysteme::vider(d, [reponse]() { reponse.success(); });
    } else if (m == QLatin1String("pret")) {
        BrivoLiens::setRecepteur([](const QUrl &lien) {
            if (canal())
                canal()->notify(QStringLiteral("ouvrir"), lien.toString(QUrl::FullyEncoded));
        });
        reponse.success();
    } else if (m == QLatin1String("lienEnAttente")) {
        const std::optional<QString> lien = BrivoLiens::prendreEnAttente();
        reponse.success(lien ? ChannelValue(*lien) : ChannelValue());
    } else {
        reponse.notImplemented();
    }
}

}  // namespace

void BrivoSysteme::enregistrer(BinaryMessenger *messagerie)
{
    canal().emplace(kCanal, messagerie);
    canal()->setMethodCallHandler(
        [](MethodCall appel, MethodReply reponse) { gerer(appel, reponse); });
}

void BrivoSysteme::indexer(const QString &domaine, const ChannelList &items)
{
    IndexRecherche &index = IndexRecherche::partage();
    if (!index.disponible())
        return;
    const QDateTime expire = Clock::instance().now().addSecs(kExpirationS);
    std::vector<IndexRecherche::Element> elements;
    for (const ChannelValue &item : items) {
        const ChannelValue &lien = item["lien"];
        const ChannelValue &titre = item["titre"];
        if (!lien.isString() || !titre.isString() || titre.toString().isEmpty())
            continue;
        IndexRecherche::Element el;
        el.lien = lien.toString();
        el.identifiant = el.lien + QLatin1Char('#') + domaine;
        el.domaine = domaine;
        el.titre = titre.toString();
        if (item["sousTitre"].isString())
            el.sousTitre = item["sousTitre"].toString();
        const ChannelValue &mots = item["motsCles"];
        bool textes = mots.isList();
        QStringList liste;
        for (const ChannelValue &mot : mots.toList()) {
            textes = textes && mot.isString();
            liste << mot.toString();
        }
        if (textes)
            el.motsCles = liste;
        el.expire = expire;
        elements.push_back(std::move(el));
    }
    index.indexer(elements);
}

void BrivoSysteme::vider(const std::optional<QString> &domaine, std::function<void()> fini)
{
    IndexRecherche &index = IndexRecherche::partage();
    if (index.disponible()) {
        if (domaine && !domaine->isEmpty())
            index.supprimerDomaines({*domaine});
        else
            index.toutSupprimer();
    }
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fini));
}

bool BrivoSysteme::continuer(const ActiviteUtilisateur &activite)
{
    if (activite.type != kActiviteRecherche)
        return false;
    const QVariant identifiant = activite.infos.value(kIdentifiantActivite);
    if (identifiant.typeId() != QMetaType::QString)
        return false;
    QString texte = identifiant.toString();
    const qsizetype diese = texte.lastIndexOf(QLatin1Char('#'));
    if (diese >= 0)
        texte.truncate(diese);
    const QUrl lien(texte, QUrl::StrictMode);
    if (!lien.isValid() || lien.scheme() != BrivoLiens::kSchema)
        return false;
    BrivoLiens::ouvrir(lien);
    return true;
}

}  // namespace brivo::runner
