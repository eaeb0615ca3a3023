#include "core/annulation/brivo_annulation.h"

#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"

#include <QPointer>

namespace brivo {

BrivoAnnulation::BrivoAnnulation()
{
    connect(&AppSession::instance(), &AppSession::userChanged, this,
            &BrivoAnnulation::onUserChanged);
}

BrivoAnnulation &BrivoAnnulation::instance()
{
    static BrivoAnnulation registry;
    return registry;
}

void BrivoAnnulation::onUserChanged()
{
    std::optional<QString> cle;
    if (const std::optional<UserModel> &user = AppSession::instance().user()) {
        const QString serveur = ActiveServerState::instance().activeServerId().value_or(QString());
        cle = serveur + QLatin1Char('|') + QString::number(user->id);
    }
    if (cle == cleSession_)
        return;
    cleSession_ = std::move(cle);
    vider();
}

Geste BrivoAnnulation::inscrire(QString libelle, GesteAnnulable::Action annuler,
                                GesteAnnulable::Action retablir)
{
    auto geste = std::make_shared<const GesteAnnulable>(std::move(libelle), std::move(annuler),
                                                        std::move(retablir));
    pileAnnuler_.append(geste);
    while (pileAnnuler_.size() > kMaxGestes)
        pileAnnuler_.removeFirst();
    pileRetablir_.clear();
    emit changed();
    return geste;
}

QCoro::Task<bool> BrivoAnnulation::annuler()
{
    if (pileAnnuler_.isEmpty() || occupe_)
        co_return false;
    Geste dernier = pileAnnuler_.last();
    const bool fait = co_await annulerGeste(std::move(dernier));
    co_return fait;
}

QCoro::Task<bool> BrivoAnnulation::annulerGeste(Geste geste)
{
    if (!geste || !pileAnnuler_.removeOne(geste))
        co_return false;
    const bool fait = co_await executer(std::move(geste), true);
    co_return fait;
}

QCoro::Task<bool> BrivoAnnulation::retablir()
{
    if (pileRetablir_.isEmpty() || occupe_)
        co_return false;
    Geste geste = pileRetablir_.takeLast();
    const bool fait = co_await executer(std::move(geste), false);
    co_return fait;
}

// Runs the undo (versRetablir) or redo action; on success the gesture moves to the other
// stack. A failed action leaves the gesture out of both stacks and is passed on.
QCoro::Task<bool> BrivoAnnulation::executer(Geste geste, bool versRetablir)
{
    QPointer<BrivoAnnulation> self(this);
    occupe_ = true;
    emit changed();
    std::exception_ptr echec;
    try {
        const GesteAnnulable::Action action = versRetablir ? geste->annuler() : geste->retablir();
        co_await action();
    } catch (...) {
        echec = std::current_exception();
    }
    if (!self)
        co_return false;
    if (!echec)
        (versRetablir ? pileRetablir_ : pileAnnuler_).append(geste);
    occupe_ = false;
    emit changed();
    if (echec)
        std::rethrow_exception(echec);
    co_return true;
}

void BrivoAnnulation::vider()
{
    if (pileAnnuler_.isEmpty() && pileRetablir_.isEmpty())
        return;
    pileAnnuler_.clear();
    pileRetablir_.clear();
    emit changed();
}

std::optional<QString> BrivoAnnulation::gesteAnnuler() const
{
    return pileAnnuler_.isEmpty() ? std::nullopt
                                  : std::optional<QString>(pileAnnuler_.last()->libelle());
}

std::optional<QString> BrivoAnnulation::gesteRetablir() const
{
    return pileRetablir_.isEmpty() ? std::nullopt
                                   : std::optional<QString>(pileRetablir_.last()->libelle());
}

QString BrivoAnnulation::libelleAnnuler() const { return libelle(kAnnuler, gesteAnnuler()); }
QString BrivoAnnulation::libelleRetablir() const { return libelle(kRetablir, gesteRetablir()); }

QString BrivoAnnulation::libelle(const QString &verbe, const std::optional<QString> &geste)
{
    if (geste && !geste->isEmpty())
        return verbe + QLatin1Char(' ') + *geste;
    return verbe;
}

}  // namespace brivo
