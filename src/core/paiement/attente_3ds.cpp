#include "core/paiement/attente_3ds.h"

#include "core/erreurs/launch.h"

#include <QPointer>

namespace brivo {
namespace {

OuvreurNavigateur &ouvreur()
{
    static OuvreurNavigateur f;
    return f;
}

}  // namespace

void setOuvreurNavigateur(OuvreurNavigateur f) { ouvreur() = std::move(f); }

bool ouvrirAdresseBanque(const QString &adresse)
{
    const QUrl url(adresse.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return ouvreur() && ouvreur()(url);
}

Attente3DS::Attente3DS(QString adresse, Verification verification, QObject *parent)
    : QObject(parent), adresse_(std::move(adresse)), verification_(std::move(verification))
{
}

void Attente3DS::demarrer()
{
    debutMs_ = Clock::instance().elapsedMs();
    timer_.startPeriodic(kIntervalleMs, [this]() { launch(this, verifier()); });
}

void Attente3DS::fermer(std::optional<bool> resultat)
{
    if (fermee_)
        return;
    fermee_ = true;
    resultat_ = resultat;
    timer_.stop();
    emit termine(resultat);
}

QCoro::Task<> Attente3DS::verifier()
{
    if (enCours_ || fermee_)
        co_return;
    QPointer<Attente3DS> self(this);
    enCours_ = true;
    std::optional<std::optional<bool>> reponse;
    try {
        std::optional<bool> r = co_await verification_();
        reponse = r;
    } catch (...) {
        // A failed check is ignored: the next tick tries again.
    }
    if (!self)
        co_return;
    enCours_ = false;
    if (fermee_ || !reponse)
        co_return;
    if (reponse->has_value())
        fermer(*reponse);
    else if (Clock::instance().elapsedMs() - debutMs_ > kLimiteMs)
        fermer(std::nullopt);
}

}  // namespace brivo
