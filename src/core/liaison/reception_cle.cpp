#include "core/liaison/reception_cle.h"

#include "core/liaison/cryptographie_liaison.h"
#include "core/services/clock.h"

#include <QLoggingCategory>

namespace brivo {

Q_LOGGING_CATEGORY(lcReceptionCle, "brivo.liaison.cle")

namespace {

using namespace textes_liaison;

bool encore(const ReceptionCle &r) { return !r.montre || r.montre(); }
bool abandonne(const ReceptionCle &r) { return r.abandon && r.abandon(); }

QCoro::Task<void> attendre(const ReceptionCle &r, std::int64_t ms)
{
    if (r.attente)
        r.attente(ms);
    co_await delay(ms);
}

// After the record ended on the other side: the session still valid or not.
QCoro::Task<bool> sessionValide(std::shared_ptr<HttpClient> client)
{
    try {
        QString path = QStringLiteral("/accounts/me/");
        co_await client->get(std::move(path));
    } catch (const HttpError &e) {
        co_return e.status() != 401;
    } catch (...) {
    }
    co_return true;
}

}  // namespace

QCoro::Task<IssueReception> recevoirCle(ReceptionCle r)
{
    std::optional<QString> clePublique;
    try {
        std::shared_ptr<HttpClient> client = r.client;
        clePublique = co_await LiaisonAppareil::clePubliqueDuCompte(std::move(client));
    } catch (const std::exception &e) {
        qCInfo(lcReceptionCle) << "clé publique du compte illisible :" << e.what();
        co_return IssueReception{true, kCleIllisible};
    }
    if (!clePublique)
        co_return IssueReception{true, kSansCle};

    const bool modeCode = r.session.mode == QLatin1String("code");
    if (r.etapeCle)
        r.etapeCle(modeCode ? kTitreCode : kTitreQr);

    std::optional<PaireEphemere> paire;
    if (modeCode) {
        if (!r.session.engagement)
            co_return IssueReception{true, kSansEngagement};
        paire = paireEphemere();
        try {
            QByteArray publique = paire->publique;
            std::shared_ptr<HttpClient> client = r.client;
            co_await LiaisonAppareil::poserCleTelephone(std::move(publique), std::move(client));
        } catch (const std::exception &e) {
            qCInfo(lcReceptionCle) << "clé du téléphone non posée :" << e.what();
            co_return IssueReception{true, kEchangeEchoue};
        }
    }

    Clock &clock = Clock::instance();
    const std::int64_t limite = clock.elapsedMs() + ReceptionCle::kDureeMaxMs;
    std::optional<QByteArray> cleNavigateur;
    while (encore(r) && !abandonne(r) && clock.elapsedMs() < limite) {
        std::optional<EtatLiaison> etat;
        bool reprise = false;
        try {
            std::shared_ptr<HttpClient> client = r.client;
            etat = co_await LiaisonAppareil::etat(std::move(client));
        } catch (const HttpError &e) {
            if (e.status() == 401)
                co_return IssueReception{false, std::nullopt};
            reprise = true;
        } catch (const std::exception &e) {
            qCInfo(lcReceptionCle) << "état de la liaison illisible :" << e.what();
            reprise = true;
        }
        if (reprise) {
            co_await attendre(r, ReceptionCle::kRepriseMs);
            continue;
        }
        if (!etat)
            co_return IssueReception{true, kPlusEnCours};
        if (etat->etat == QLatin1String("annulee") || etat->etat == QLatin1String("echec")) {
            std::shared_ptr<HttpClient> client = r.client;
            const bool valide = co_await sessionValide(std::move(client));
            co_return IssueReception{valide, kInterrompue};
        }
        if (modeCode && !cleNavigateur && etat->cleNavigateur) {
            if (!engagementTenu(*etat->cleNavigateur, *r.session.engagement)) {
                if (r.couperPourSecurite) {
                    QCoro::Task<void> couper = r.couperPourSecurite();
                    co_await std::move(couper);
                }
                co_return IssueReception{false, std::nullopt};
            }
            cleNavigateur = etat->cleNavigateur;
            if (r.etapeEmojis)
                r.etapeEmojis(emojisSas(*cleNavigateur, paire->publique));
        }
        if (etat->enveloppe && etat->nonce) {
            std::optional<SecretBytes> cle;
            if (modeCode && cleNavigateur)
                cle = ouvrirEnveloppeCode(*etat->enveloppe, *etat->nonce, *cleNavigateur,
                                          paire->privee);
            else if (!modeCode && r.secret)
                cle = ouvrirEnveloppeQr(*etat->enveloppe, *etat->nonce, *r.secret);
            if (!cle || !cleCorrespond(*cle, *clePublique)) {
                std::shared_ptr<HttpClient> client = r.client;
                co_await LiaisonAppareil::accuserReception(false, std::move(client));
                co_return IssueReception{true, kCleEtrangere};
            }
            if (r.garderCle) {
                QCoro::Task<void> garder = r.garderCle(std::move(*cle));
                co_await std::move(garder);
            }
            std::shared_ptr<HttpClient> client = r.client;
            co_await LiaisonAppareil::accuserReception(true, std::move(client));
            co_return IssueReception{true, std::nullopt};
        }
        co_await attendre(r, ReceptionCle::kPasMs);
    }
    if (abandonne(r))
        co_return IssueReception{true, kAbandon};
    co_return IssueReception{true, encore(r) ? std::optional(kTropTard) : std::nullopt};
}

}  // namespace brivo
