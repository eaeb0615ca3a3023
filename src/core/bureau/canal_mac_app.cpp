#include "core/bureau/canal_mac_app.h"

#include "core/bureau/depot_finder.h"
#include "core/erreurs/launch.h"
#include "core/services/clock.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>

namespace brivo {

namespace {

struct Etat {
    QPointer<BinaryMessenger> messagerie;
    std::function<void()> ouvrirTableauDeBord;
};

Etat &etat()
{
    static Etat e;
    return e;
}

std::optional<MethodChannel> canal()
{
    if (!etat().messagerie)
        return std::nullopt;
    return MethodChannel(CanalMac::kCanal, etat().messagerie.data());
}

// Signals the end of a race between an answer and its time limit.
class Course final : public QObject {
    Q_OBJECT
public:
    bool fini = false;
    std::optional<ChannelValue> valeur;
    void finir(std::optional<ChannelValue> v)
    {
        if (fini)
            return;  // a late answer is dropped
        fini = true;
        valeur = std::move(v);
        emit termine();
    }
signals:
    void termine();
};

// The answer of a call, or none when it fails or takes longer than limiteMs.
QCoro::Task<std::optional<ChannelValue>> appelerAvecLimite(QString methode, std::int64_t limiteMs)
{
    const auto c = canal();
    if (!c)
        co_return std::nullopt;
    auto course = std::make_unique<Course>();
    QPointer<Course> c2(course.get());
    Timer limite;
    limite.start(limiteMs, [c2]() {
        if (c2)
            c2->finir(std::nullopt);
    });
    c->invokeMethod(
        methode, {}, course.get(), [c2](ChannelValue v) { c2->finir(std::move(v)); },
        [c2](const ChannelException &) { c2->finir(std::nullopt); });
    if (!course->fini)
        co_await qCoro(course.get(), &Course::termine);
    std::optional<ChannelValue> valeur = course->valeur;
    co_return valeur;
}

}  // namespace

void CanalMac::setMessagerie(BinaryMessenger *messagerie) { etat().messagerie = messagerie; }

BinaryMessenger *CanalMac::messagerie() { return etat().messagerie.data(); }

QCoro::Task<std::optional<ChannelValue>> CanalMac::appeler(QString methode, ChannelValue argument)
{
    const auto c = canal();
    if (!c)
        co_return std::nullopt;
    const MethodChannel copie = *c;
    try {
        ChannelValue v = co_await copie.invokeMethod(std::move(methode), std::move(argument));
        co_return v;
    } catch (...) {
        co_return std::nullopt;
    }
}

void CanalMac::envoyer(const QString &methode, ChannelValue argument)
{
    if (const auto c = canal())
        c->invokeMethod(
            methode, std::move(argument), c->messenger(), [](ChannelValue) {},
            [](const ChannelException &) {});
}

QCoro::Task<std::optional<QString>> CanalMac::jetonApns()
{
    QString methode = QStringLiteral("jeton");
    const auto v = co_await appelerAvecLimite(std::move(methode), kLimiteJetonMs);
    co_return v && v->isString() ? std::optional<QString>(v->toString()) : std::nullopt;
}

QCoro::Task<std::optional<QString>> CanalMac::textePdf(QByteArray octets)
{
    QString methode = QStringLiteral("textePdf");
    ChannelValue argument(std::move(octets));
    const auto v = co_await appeler(std::move(methode), std::move(argument));
    co_return v && v->isString() ? std::optional<QString>(v->toString()) : std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> CanalMac::vignettePdf(QByteArray octets, double taille)
{
    ChannelValue arguments = ChannelValue::map(
        {{QStringLiteral("octets"), std::move(octets)}, {QStringLiteral("taille"), taille}});
    QString methode = QStringLiteral("vignettePdf");
    const auto v = co_await appeler(std::move(methode), std::move(arguments));
    co_return v && v->isBytes() ? std::optional<QByteArray>(v->toBytes()) : std::nullopt;
}

QCoro::Task<std::vector<EntreePressePapiers>> CanalMac::pressePapiers()
{
    QString methode = QStringLiteral("pressePapiers");
    ChannelValue aucun;
    const auto v = co_await appeler(std::move(methode), std::move(aucun));
    std::vector<EntreePressePapiers> sortie;
    if (!v || !v->isList())
        co_return sortie;
    for (const ChannelValue &e : v->toList()) {
        // One malformed entry spoils the whole answer.
        if (!e.isMap() || !e["chemin"].isString() || !e["nom"].isString())
            co_return std::vector<EntreePressePapiers>{};
        sortie.push_back({e["chemin"].toString(), e["nom"].toString(),
                          e["temporaire"].isBool() && e["temporaire"].toBool()});
    }
    co_return sortie;
}

QCoro::Task<std::optional<ChannelMap>> CanalMac::moteurIA()
{
    QString methode = QStringLiteral("moteurIA");
    const auto v = co_await appelerAvecLimite(std::move(methode), kLimiteMoteurMs);
    co_return v && v->isMap() ? std::optional<ChannelMap>(v->toMap()) : std::nullopt;
}

QCoro::Task<std::optional<QString>> CanalMac::rendreClavierAVelto()
{
    QString methode = QStringLiteral("clavierVelto");
    ChannelValue aucun;
    const auto v = co_await appeler(std::move(methode), std::move(aucun));
    co_return v && v->isString() ? std::optional<QString>(v->toString()) : std::nullopt;
}

void CanalMac::haptique() { envoyer(QStringLiteral("haptique"), {}); }
void CanalMac::masquer() { envoyer(QStringLiteral("masquer"), {}); }
void CanalMac::montrer() { envoyer(QStringLiteral("montrer"), {}); }

void CanalMac::apparence(std::optional<bool> sombre)
{
    envoyer(QStringLiteral("apparence"), !sombre ? "systeme" : *sombre ? "sombre" : "clair");
}

void CanalMac::badgeDock(std::int64_t n) { envoyer(QStringLiteral("badgeDock"), n); }
void CanalMac::pilule(ChannelMap pilule) { envoyer(QStringLiteral("pilule"), std::move(pilule)); }

void CanalMac::setOuvrirTableauDeBord(std::function<void()> ouvrir)
{
    etat().ouvrirTableauDeBord = std::move(ouvrir);
}

void CanalMac::ecouter()
{
    auto c = canal();
    if (!c)
        return;
    c->setMethodCallHandler([](const MethodCall &appel) -> MethodResult {
        const QString &m = appel.method;
        if (m == QLatin1String("piluleClic")) {
            if (etat().ouvrirTableauDeBord)
                etat().ouvrirTableauDeBord();
        } else if (m == QLatin1String("depotSurvol") || m == QLatin1String("depot")) {
            // The position is required: without it nothing happens.
            if (!appel.arguments.isMap() || !appel.arguments["x"].isNumber()
                || !appel.arguments["y"].isNumber()) {
                if (m == QLatin1String("depotSurvol") && appel.arguments.isMap()
                    && appel.arguments.toMap().contains(QStringLiteral("entrees")))
                    DepotFinder::instance().recevoirEntrees(appel.arguments["entrees"]);
                return MethodResult::error(QStringLiteral("arguments"),
                                           QStringLiteral("Position manquante."));
            }
            DepotFinder::instance().recevoirDuSysteme(m, appel.arguments.toMap());
        } else if (m == QLatin1String("depotSorti")) {
            DepotFinder::instance().recevoirDuSysteme(m, {});
        } else if (m == QLatin1String("fichiersDock")) {
            launch(nullptr, DepotFinder::instance().lireDock());
        }
        return MethodResult();
    });
}

}  // namespace brivo

#include "canal_mac_app.moc"
