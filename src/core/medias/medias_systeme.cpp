#include "core/medias/medias_systeme.h"

#include "core/bureau/canal_mac_app.h"
#include "core/bureau/depot_finder.h"
#include "core/channels/channel_errors.h"
#include "core/channels/method_channel.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <cmath>

namespace brivo {

namespace {

struct Etat {
    QPointer<BinaryMessenger> ecoute;  // messenger the handler is installed on
    MediasSysteme::Ouvreur ouvreur;
};

Etat &etat()
{
    static Etat e;
    return e;
}

std::optional<MethodChannel> canal(const QString &nom)
{
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        return std::nullopt;
    return MethodChannel(nom, m);
}

QCoro::Task<bool> booleen(QString methode, ChannelValue argument)
{
    const auto c = canal(MediasSysteme::kCanal);
    if (!c)
        co_return false;
    const MethodChannel copie = *c;
    try {
        const ChannelValue v = co_await copie.invokeMethod(std::move(methode), std::move(argument));
        co_return v.isBool() && v.toBool();
    } catch (...) {
        co_return false;
    }
}

void notifier(const QString &methode, ChannelValue argument)
{
    if (const auto c = canal(MediasSysteme::kCanal))
        c->invokeMethod(
            methode, std::move(argument), c->messenger(), [](ChannelValue) {},
            [](const ChannelException &) {});
}

}  // namespace

bool MediasSysteme::disponible() { return CanalMac::messagerie() != nullptr; }

void MediasSysteme::ecouter()
{
    auto c = canal(kCanal);
    if (!c || etat().ecoute == c->messenger())
        return;
    etat().ecoute = c->messenger();
    c->setMethodCallHandler([](const MethodCall &appel) -> MethodResult {
        recevoir(appel.method, appel.arguments.isMap() ? appel.arguments.toMap() : ChannelMap());
        return MethodResult();
    });
}

void MediasSysteme::recevoir(const QString &m, const ChannelMap &a)
{
    if (m == QLatin1String("commande")) {
        const ChannelValue &p = a.value(QStringLiteral("position"));
        ALecoute::instance().commande(
            a.value(QStringLiteral("action")).toString(),
            p.isNumber() ? std::optional<double>(p.toDouble()) : std::nullopt);
    } else if (m == QLatin1String("interruption")) {
        ALecoute::instance().interruption(a.value(QStringLiteral("debut")).toBool(false),
                                          a.value(QStringLiteral("reprendre")).toBool(false));
    } else if (m == QLatin1String("debranche")) {
        ALecoute::instance().debranche();
    } else if (m == QLatin1String("depotSurvol") || m == QLatin1String("depotSorti")
               || m == QLatin1String("depot")) {
        DepotFinder::instance().recevoirDuSysteme(m, a);
    }
}

QCoro::Task<bool> MediasSysteme::apercu(QStringList chemins)
{
    if (!disponible() || chemins.isEmpty())
        co_return false;
    ecouter();
    ChannelList liste;
    for (const QString &c : chemins)
        liste.push_back(c);
    ChannelValue argument = ChannelValue::map({{QStringLiteral("chemins"), std::move(liste)},
                                               {QStringLiteral("index"), 0},
                                               {QStringLiteral("annoter"), true}});
    QString methode = QStringLiteral("apercu");
    const bool ok = co_await booleen(std::move(methode), std::move(argument));
    co_return ok;
}

QCoro::Task<bool> MediasSysteme::peutApercevoir(QString chemin)
{
    if (!disponible())
        co_return false;
    ChannelValue argument = ChannelValue::map({{QStringLiteral("chemin"), std::move(chemin)}});
    QString methode = QStringLiteral("peutApercevoir");
    const bool ok = co_await booleen(std::move(methode), std::move(argument));
    co_return ok;
}

QCoro::Task<bool> MediasSysteme::video(QString adresse, QString titre)
{
    if (!disponible())
        co_return false;
    ecouter();
    ChannelValue argument = ChannelValue::map(
        {{QStringLiteral("url"), std::move(adresse)}, {QStringLiteral("titre"), std::move(titre)}});
    QString methode = QStringLiteral("video");
    const bool ok = co_await booleen(std::move(methode), std::move(argument));
    co_return ok;
}

void MediasSysteme::setOuvreur(Ouvreur ouvreur) { etat().ouvreur = std::move(ouvreur); }

bool MediasSysteme::ouvrirAvecApplication(const QString &chemin, const std::optional<QString> &mime)
{
    if (etat().ouvreur)
        return etat().ouvreur(chemin, mime);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {chemin});
}

QCoro::Task<bool> ouvrirApercu(QString chemin, std::optional<QString> mime, bool effacerApres)
{
    if (MediasSysteme::disponible()) {
        QString copie = chemin;
        const bool peut = co_await MediasSysteme::peutApercevoir(std::move(copie));
        if (peut) {
            QStringList chemins{chemin};
            const bool vu = co_await MediasSysteme::apercu(std::move(chemins));
            if (vu) {
                if (effacerApres && QFile::exists(chemin))
                    QFile::remove(chemin);  // after the preview was closed; a failure is ignored
                co_return true;
            }
        }
    }
    co_return MediasSysteme::ouvrirAvecApplication(chemin, mime);
}

ALecoute &ALecoute::instance()
{
    static ALecoute a;
    return a;
}

ChannelMap ALecoute::entree(bool enLecture, const QString &album, std::int64_t dureeMs,
                            std::int64_t positionMs, const QString &titre, const QString &artiste,
                            double vitesse)
{
    ChannelMap m;
    m.insert(QStringLiteral("titre"), titre);
    m.insert(QStringLiteral("artiste"), artiste);
    m.insert(QStringLiteral("album"), album);
    if (dureeMs > 0)
        m.insert(QStringLiteral("duree"), double(dureeMs) / 1000.0);
    m.insert(QStringLiteral("position"), double(positionMs) / 1000.0);
    m.insert(QStringLiteral("vitesse"), vitesse);
    m.insert(QStringLiteral("enLecture"), enLecture);
    m.insert(QStringLiteral("suivant"), false);
    m.insert(QStringLiteral("precedent"), false);
    return m;
}

void ALecoute::publier(SourceALecoute *source, const QString &album, std::int64_t dureeMs,
                       std::int64_t positionMs, const QString &titre, const QString &artiste,
                       double vitesse)
{
    source_ = source;
    if (!MediasSysteme::disponible())
        return;
    MediasSysteme::ecouter();
    notifier(QStringLiteral("aLecoute"), entree(source && source->enLecture(), album, dureeMs,
                                                positionMs, titre, artiste, vitesse));
}

void ALecoute::effacer(SourceALecoute *source)
{
    if (!source || source != source_)
        return;
    source_ = nullptr;
    etaitEnLecture_ = false;
    if (MediasSysteme::disponible())
        notifier(QStringLiteral("aLecouteEffacer"), {});
}

void ALecoute::commande(const QString &action, std::optional<double> positionS)
{
    SourceALecoute *s = source_;
    if (!s)
        return;
    if (action == QLatin1String("lecture"))
        s->lecture();
    else if (action == QLatin1String("pause"))
        s->pause();
    else if (action == QLatin1String("bascule"))
        s->enLecture() ? s->pause() : s->lecture();
    else if (action == QLatin1String("suivant"))
        s->suivant();
    else if (action == QLatin1String("precedent"))
        s->precedent();
    else if (action == QLatin1String("position") && positionS)
        s->positionner(std::llround(*positionS * 1000.0));
}

void ALecoute::interruption(bool debut, bool reprendre)
{
    SourceALecoute *s = source_;
    if (!s)
        return;
    if (debut) {
        etaitEnLecture_ = s->enLecture();
        s->pause();
        return;
    }
    if (reprendre && etaitEnLecture_)
        s->lecture();
    etaitEnLecture_ = false;
}

void ALecoute::debranche()
{
    if (source_ && source_->enLecture())
        source_->pause();
}

QCoro::Task<bool> ScannerDocument::disponible() { co_return false; }

QCoro::Task<std::optional<QByteArray>> ScannerDocument::scanner()
{
    const auto c = canal(kCanal);
    if (!c)
        throw ScannerIndisponible(kAbsent);
    const MethodChannel copie = *c;
    try {
        QString methode = QStringLiteral("scanner");
        ChannelValue aucun;
        const ChannelValue v = co_await copie.invokeMethod(std::move(methode), std::move(aucun));
        co_return v.isBytes() ? std::optional<QByteArray>(v.toBytes()) : std::nullopt;
    } catch (const ChannelNotImplemented &) {
        throw ScannerIndisponible(kAbsent);
    } catch (const ChannelError &e) {
        throw ScannerIndisponible(e.message() && !e.message()->isEmpty() ? *e.message() : kEchec);
    }
}

QString ScannerDocument::nomPour(const QDateTime &t)
{
    return QStringLiteral("Scan ") + t.toString(QStringLiteral("dd-MM-yyyy HH'h'mm"))
           + QStringLiteral(".pdf");
}

}  // namespace brivo
