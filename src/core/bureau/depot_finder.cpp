#include "core/bureau/depot_finder.h"

#include "core/bureau/canal_mac_app.h"

namespace brivo {

namespace {
QStringList chemins(const ChannelValue &liste)
{
    QStringList sortie;
    for (const ChannelValue &c : liste.toList())
        sortie << (c.isString() ? c.toString() : c.toDebugString());
    return sortie;
}

std::optional<QPointF> position(const ChannelMap &a)
{
    const ChannelValue &x = a.value(QStringLiteral("x"));
    if (!x.isNumber())
        return std::nullopt;
    return QPointF(x.toDouble(), a.value(QStringLiteral("y")).toDouble());
}
}  // namespace

DepotFinder &DepotFinder::instance()
{
    static DepotFinder *d = new DepotFinder();  // process lifetime
    return *d;
}

void DepotFinder::activer(bool actif) { CanalMac::envoyer(QStringLiteral("depotActif"), actif); }

void DepotFinder::accueillir(const void *hote, SurDepot surDepot)
{
    std::erase_if(hotes_, [hote](const auto &h) { return h.first == hote; });
    hotes_.emplace_back(hote, std::move(surDepot));
    activer(true);
}

void DepotFinder::accueillirAuFond(const void *hote, SurDepot surDepot)
{
    std::erase_if(hotes_, [hote](const auto &h) { return h.first == hote; });
    hotes_.emplace(hotes_.begin(), hote, std::move(surDepot));
    activer(true);
}

void DepotFinder::liberer(const void *hote)
{
    if (std::erase_if(hotes_, [hote](const auto &h) { return h.first == hote; }) == 0)
        return;
    survol_.reset();
    emit survolChange();
    zones_.clear();
    if (hotes_.empty())
        activer(false);
}

const void *DepotFinder::hoteActif() const
{
    return hotes_.empty() ? nullptr : hotes_.back().first;
}

void DepotFinder::destinations(const std::vector<QRectF> &zones)
{
    if (zones == zones_)
        return;
    zones_ = zones;
    ChannelList cartes;
    for (const QRectF &z : zones)
        cartes.push_back(ChannelValue::map({{QStringLiteral("x"), z.x()},
                                            {QStringLiteral("y"), z.y()},
                                            {QStringLiteral("w"), z.width()},
                                            {QStringLiteral("h"), z.height()}}));
    CanalMac::envoyer(QStringLiteral("depotDestinations"), cartes);
}

void DepotFinder::setSurDock(SurDock surDock)
{
    surDock_ = std::move(surDock);
    if (surDock_ && !enAttente_.isEmpty()) {
        const QStringList copie = enAttente_;
        enAttente_.clear();
        surDock_(copie);
    }
}

QCoro::Task<> DepotFinder::lireDock()
{
    QString methode = QStringLiteral("fichiersDock");
    ChannelValue aucun;
    const std::optional<ChannelValue> reponse =
        co_await CanalMac::appeler(std::move(methode), std::move(aucun));
    if (!reponse)
        co_return;
    const QStringList liste = chemins(*reponse);
    if (liste.isEmpty())
        co_return;
    if (surDock_)
        surDock_(liste);
    else
        enAttente_ << liste;
}

void DepotFinder::recevoirEntrees(const ChannelValue &entrees)
{
    entrees_.clear();
    for (const ChannelValue &e : entrees.toList())
        if (e.isMap())
            entrees_.push_back({e["nom"].isString() ? e["nom"].toString()
                                : e["nom"].isNull() ? QString()
                                                    : e["nom"].toDebugString(),
                                e["dossier"].isBool() && e["dossier"].toBool()});
    emit entreesChange();
}

void DepotFinder::recevoirDuSysteme(const QString &methode, const ChannelMap &arguments)
{
    if (methode == QLatin1String("depotSurvol")) {
        if (arguments.contains(QStringLiteral("entrees")))
            recevoirEntrees(arguments.value(QStringLiteral("entrees")));
        survoler(position(arguments));
    } else if (methode == QLatin1String("depotSorti")) {
        survoler(std::nullopt);
    } else if (methode == QLatin1String("depot")) {
        deposer(chemins(arguments.value(QStringLiteral("chemins"))),
                position(arguments).value_or(QPointF()));
    }
}

void DepotFinder::survoler(std::optional<QPointF> p)
{
    survol_ = hotes_.empty() ? std::nullopt : p;
    emit survolChange();
    if (!p)
        zones_.clear();  // the next zones are sent again
}

void DepotFinder::deposer(const QStringList &liste, QPointF p)
{
    survol_.reset();
    emit survolChange();
    if (!liste.isEmpty() && !hotes_.empty()) {
        const SurDepot surDepot = hotes_.back().second;
        surDepot(liste, p);
    }
}

void DepotFinder::reinitialiser()
{
    survol_.reset();
    entrees_.clear();
    zones_.clear();
    hotes_.clear();
    surDock_ = nullptr;
    enAttente_.clear();
}

}  // namespace brivo
