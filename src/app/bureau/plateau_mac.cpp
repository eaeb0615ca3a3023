#include "app/bureau/plateau_mac.h"

#include "app/routeur/app_nav.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/method_channel.h"
#include "core/session/app_session.h"
#include "core/session/theme_controller.h"
#include "core/storage/preferences_store.h"
#include "design/kit/screen_task.h"

#include <QCoreApplication>
#include <QUuid>
#include <QVersionNumber>

#include <QPointer>
#include <QWidget>

namespace brivo {

namespace {
const QString kPrefBarre = QStringLiteral("brivo_mac_barre_etat");
const QString kPrefBeta = QStringLiteral("brivo_mac_beta");
const QString kPrefRaccourci = QStringLiteral("brivo_mac_raccourci_assistant");
const QString kPrefIdAnonyme = QStringLiteral("brivo_mac_id_anonyme");
constexpr std::int64_t kIntervalleFluxS = 86400;

// The build number sent to the update feed: 1.2.3 gives 10203.
qint64 numeroBuild()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return qint64(v.majorVersion()) * 10000 + v.minorVersion() * 100 + v.microVersion();
}

// The hot key as Runner reads it: the same fields as the stored JSON.
ChannelMap versCanal(const RaccourciClavier &r)
{
    ChannelList modificateurs;
    for (const QString &m : r.modificateurs)
        modificateurs.push_back(m);
    ChannelMap c{{QStringLiteral("identifier"), r.identifiant},
                 {QStringLiteral("modifiers"), modificateurs},
                 {QStringLiteral("scope"), r.portee}};
    if (r.keyId)
        c.insert(QStringLiteral("keyId"), qint64(*r.keyId));
    if (r.usageCode)
        c.insert(QStringLiteral("usageCode"), qint64(*r.usageCode));
    return c;
}

ChannelMap item(const QString &titre, const QString &id, bool actif = true)
{
    return ChannelMap{{QStringLiteral("titre"), titre},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("actif"), actif}};
}
ChannelMap separateur() { return ChannelMap{{QStringLiteral("separateur"), true}}; }

}  // namespace

BureauMac &BureauMac::instance()
{
    static auto *b = new BureauMac();  // process lifetime
    return *b;
}

void BureauMac::envoyer(const QString &methode, ChannelValue argument) const
{
    if (BinaryMessenger *m = CanalMac::messagerie())
        MethodChannel(kCanal, m).notify(methode, std::move(argument));
}

void BureauMac::init()
{
    if (initialise_)
        return;
    initialise_ = true;
    if (BinaryMessenger *m = CanalMac::messagerie()) {
        MethodChannel canal(kCanal, m);
        QPointer<BureauMac> moi(this);
        canal.setMethodCallHandler([moi](const MethodCall &appel) -> MethodResult {
            if (moi && appel.method == QLatin1String("action") && appel.arguments.isString())
                moi->choisir(appel.arguments.toString());
            else if (moi && appel.method == QLatin1String("raccourci"))
                launch(nullptr, moi->ouvrirAssistant());
            return MethodResult();
        });
    }
    connect(&ThemeController::instance(), &ThemeController::changed, this, &BureauMac::apparence);
    apparence();
    barreEtat_ = PreferencesStore::instance().boolean(kPrefBarre).value_or(true);
    if (barreEtat_)
        envoyer(QStringLiteral("icone"), QStringLiteral("repos"));
    menu();
    connect(&AppSession::instance(), &AppSession::userChanged, this, [this]() {
        if (barreEtat_)
            menu();
    });
    CanalMac::setOuvrirTableauDeBord(
        []() { launch(nullptr, BureauMac::instance().ouvrirTableauDeBord()); });
    beta_ = PreferencesStore::instance().boolean(kPrefBeta).value_or(false);
    if (const std::optional<QString> texte = PreferencesStore::instance().string(kPrefRaccourci)) {
        // An unreadable stored key leaves the default in force.
        const std::optional<Json> json = parseJson(texte->toUtf8());
        if (json && json->is_object())
            if (std::optional<RaccourciClavier> r = RaccourciClavier::lire(*json))
                raccourci_ = *r;
    }
    enregistrerRaccourci();
    poserFlux();
    envoyer(QStringLiteral("intervalle"), qint64(kIntervalleFluxS));
    envoyer(QStringLiteral("verifier"));
}

void BureauMac::apparence() const
{
    const ThemeMode mode = ThemeController::instance().mode();
    CanalMac::apparence(mode == ThemeMode::System ? std::nullopt
                                                  : std::optional<bool>(mode == ThemeMode::Dark));
}

void BureauMac::enregistrerRaccourci()
{
    raccourciEnregistre_ = false;
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        return;
    QPointer<BureauMac> moi(this);
    MethodChannel(kCanal, m).invokeMethod(
        QStringLiteral("raccourci"), versCanal(raccourci_), this,
        [moi](ChannelValue enregistre) {
            if (moi)
                moi->raccourciEnregistre_ = enregistre.toBool(false);
        },
        [](const ChannelException &) {});  // refused: it stays unregistered
}

ChannelMap BureauMac::parametresFlux()
{
    PreferencesStore &prefs = PreferencesStore::instance();
    QString id = prefs.string(kPrefIdAnonyme).value_or(QString());
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        prefs.setString(kPrefIdAnonyme, id);
    }
    beta_ = prefs.boolean(kPrefBeta).value_or(false);
    return ChannelMap{{QStringLiteral("id"), id},
                      {QStringLiteral("build"), numeroBuild()},
                      {QStringLiteral("beta"), beta_}};
}

void BureauMac::poserFlux() { envoyer(QStringLiteral("flux"), parametresFlux()); }

QCoro::Task<void> BureauMac::basculerBeta()
{
    PreferencesStore::instance().setBool(kPrefBeta, !beta_);
    poserFlux();
    envoyer(QStringLiteral("verifier"));
    emit betaChange();
    if (barreEtat_)
        menu();
    co_return;
}

QCoro::Task<void> BureauMac::changerRaccourci(std::optional<RaccourciClavier> raccourci)
{
    PreferencesStore &prefs = PreferencesStore::instance();
    if (raccourci) {
        raccourci_ = *raccourci;
        prefs.setString(kPrefRaccourci, QString::fromStdString(raccourci_.versJson().dump()));
    } else {
        raccourci_ = RaccourciClavier::parDefaut();
        prefs.remove(kPrefRaccourci);
    }
    enregistrerRaccourci();
    emit raccourciChange();
    if (barreEtat_)
        menu();
    co_return;
}

void BureauMac::setPoste(PosteIA *poste) { poste_ = poste; }
void BureauMac::setCreations(
    std::function<std::vector<CreationRapide>(const UserModel &)> creations)
{
    creations_ = std::move(creations);
}

EtatPoste BureauMac::etatPoste() const { return poste_ ? poste_->etat() : EtatPoste(); }

QString BureauMac::infobulle() const
{
    return QStringLiteral("Brivo DAV — ") + etatPosteTexte(etatPoste(), Clock::instance().now());
}

ChannelList BureauMac::elementsMenu() const
{
    const auto &user = AppSession::instance().user();
    const bool connecte = user.has_value();
    ChannelList l;
    ChannelMap sivane = item(QStringLiteral("Parler à Sivane"), QStringLiteral("sivane"), connecte);
    sivane.insert(QStringLiteral("infobulle"), libelleRaccourci(raccourci_));
    l.push_back(sivane);
    ChannelList creer;
    for (std::size_t i = 0; i < entrees_.size(); ++i)
        creer.push_back(item(entrees_[i].libelle, QStringLiteral("creer:") + QString::number(i)));
    ChannelMap sous{{QStringLiteral("titre"), QStringLiteral("Créer")},
                    {QStringLiteral("actif"), !creer.empty()}};
    sous.insert(QStringLiteral("sousMenu"), creer);
    l.push_back(sous);
    l.push_back(item(QStringLiteral("Ma journée"), QStringLiteral("journee"), connecte));
    l.push_back(separateur());

    const EtatPoste e = etatPoste();
    l.push_back(item(etatPosteTexte(e, Clock::instance().now()), QStringLiteral("etat"), false));
    if (e.autorise && e.connecte) {
        if (e.courante)
            l.push_back(item(
                QStringLiteral("Interrompre la demande ")
                    + (e.courante->prenom.isEmpty() ? QStringLiteral("en cours")
                                                    : QStringLiteral("de ") + e.courante->prenom),
                QStringLiteral("interrompre")));
        if (e.enPause) {
            l.push_back(item(QStringLiteral("Reprendre le poste IA"), QStringLiteral("reprendre")));
        } else {
            ChannelMap pause{
                {QStringLiteral("titre"), QStringLiteral("Mettre le poste IA en pause")}};
            pause.insert(
                QStringLiteral("sousMenu"),
                ChannelList{
                    item(QStringLiteral("15 minutes"), QStringLiteral("pause:900")),
                    item(QStringLiteral("1 heure"), QStringLiteral("pause:3600")),
                    item(QStringLiteral("Jusqu’à demain"), QStringLiteral("pause:demain")),
                    item(QStringLiteral("Jusqu’à reprise"), QStringLiteral("pause:reprise"))});
            l.push_back(pause);
        }
        l.push_back(separateur());
    }
    l.push_back(item(QStringLiteral("IA locale…"), QStringLiteral("ia-locale")));
    l.push_back(separateur());
    l.push_back(item(QStringLiteral("Ouvrir Brivo DAV"), QStringLiteral("ouvrir")));
    l.push_back(item(QStringLiteral("Quitter Brivo DAV"), QStringLiteral("quitter")));
    return l;
}

void BureauMac::menu()
{
    if (!barreEtat_)
        return;
    const auto &user = AppSession::instance().user();
    entrees_ = user && creations_ ? creations_(*user) : std::vector<CreationRapide>();
    envoyer(QStringLiteral("poser"), ChannelMap{{QStringLiteral("infobulle"), infobulle()},
                                                {QStringLiteral("elements"), elementsMenu()}});
}

void BureauMac::choisir(const QString &id)
{
    if (id == QLatin1String("sivane")) {
        launch(nullptr, ouvrirAssistant());
    } else if (id == QLatin1String("journee")) {
        launch(nullptr, []() -> QCoro::Task<void> {
            co_await BureauMac::instance().montrer();
            AppNav::goTab(QStringLiteral("/accueil"));
        }());
    } else if (id.startsWith(QLatin1String("creer:"))) {
        const std::size_t i = id.mid(6).toULongLong();
        if (i >= entrees_.size() || !entrees_[i].action)
            return;
        auto action = entrees_[i].action;
        launch(nullptr,
               [](std::function<QCoro::Task<void>(QWidget *)> action) -> QCoro::Task<void> {
                   co_await BureauMac::instance().montrer();
                   QPointer<QWidget> contexte(AppNav::rootContext());
                   if (contexte && contexte->isVisible())
                       co_await action(contexte);
               }(std::move(action)));
    } else if (id == QLatin1String("ia-locale")) {
        launch(nullptr, ouvrirTableauDeBord());
    } else if (id == QLatin1String("ouvrir")) {
        launch(nullptr, montrer());
    } else if (id == QLatin1String("quitter")) {
        launch(nullptr, quitter());
    } else if (poste_) {
        const EtatPoste e = poste_->etat();
        if (id == QLatin1String("interrompre") && e.courante)
            poste_->annulerDemande(e.courante->id);
        else if (id == QLatin1String("reprendre"))
            poste_->reprendre();
        else if (id == QLatin1String("pause:900") || id == QLatin1String("pause:3600"))
            poste_->mettreEnPause(id.mid(6).toLongLong());
        else if (id == QLatin1String("pause:demain"))
            poste_->mettreEnPause(secondesJusquADemain(Clock::instance().now().toLocalTime()));
        else if (id == QLatin1String("pause:reprise"))
            poste_->mettreEnPause(std::nullopt);
    }
}

void BureauMac::posteChange()
{
    menu();
    activiteChange();
}

void BureauMac::activiteChange()
{
    const EtatPoste e = etatPoste();
    if (e.enFile >= 1 && !animation_.isActive()) {
        animation_.startPeriodic(kImageMs, [this]() {
            image_ = (image_ + 1) % 6;
            if (barreEtat_)
                envoyer(QStringLiteral("icone"), QStringLiteral("onde") + QString::number(image_));
        });
    } else if (e.enCours < 1 && e.enFile < 1 && animation_.isActive()) {
        animation_.stop();
        if (barreEtat_)
            envoyer(QStringLiteral("icone"), QStringLiteral("repos"));
    }
    const QString cle =
        QStringList{QString::number(e.enFile), e.courante ? e.courante->id : QStringLiteral("-"),
                    e.enPause ? QStringLiteral("1") : QStringLiteral("0"),
                    e.finPause ? e.finPause->toString(Qt::ISODate) : QStringLiteral("-")}
            .join(u'|');
    if (cle != cleActivite_) {
        cleActivite_ = cle;
        menu();
    }
}

QCoro::Task<void> BureauMac::montrer()
{
    CanalMac::montrer();
    co_return;
}

void BureauMac::rechercherMisesAJour() const { envoyer(QStringLiteral("rechercher")); }

QCoro::Task<void> BureauMac::quitter()
{
    if (poste_)
        co_await poste_->arreter();
    envoyer(QStringLiteral("quitter"));
}

QCoro::Task<void> BureauMac::ouvrirAssistant()
{
    co_await montrer();
    QString route = QStringLiteral("/assistant");
    co_await AppNav::push(std::move(route));
}

QCoro::Task<void> BureauMac::ouvrirTableauDeBord()
{
    co_await montrer();
    QString route = QStringLiteral("/ia-locale");
    co_await AppNav::push(std::move(route));
}

QCoro::Task<void> BureauMac::afficherBarreEtat(bool afficher)
{
    barreEtat_ = afficher;
    PreferencesStore::instance().setBool(kPrefBarre, afficher);
    emit barreEtatChange();
    if (afficher) {
        envoyer(QStringLiteral("icone"), animation_.isActive()
                                             ? QStringLiteral("onde") + QString::number(image_)
                                             : QStringLiteral("repos"));
        menu();
    } else {
        envoyer(QStringLiteral("retirer"));
    }
    co_return;
}

void BureauMac::reinitialiser()
{
    animation_.stop();
    initialise_ = false;
    barreEtat_ = true;
    poste_ = nullptr;
    creations_ = nullptr;
    entrees_.clear();
    image_ = 0;
    cleActivite_.clear();
    raccourci_ = RaccourciClavier::parDefaut();
    raccourciEnregistre_ = false;
    beta_ = false;
    disconnect(&ThemeController::instance(), nullptr, this, nullptr);
    disconnect(&AppSession::instance(), nullptr, this, nullptr);
}

}  // namespace brivo
