#include "shared/e2ee_acces/acces_chiffrement.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/recovery_phrase.h"
#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/storage/preferences_store.h"
#include "core/vault/cle_biometrique.h"
#include "core/vault/vault_service.h"
#include "core/vault/vault_storage.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/theme/brivo_type.h"
#include "shared/e2ee_acces/glyphes_chiffrement.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo {

Q_LOGGING_CATEGORY(lcAcces, "brivo.e2ee.acces")

namespace {

bool &propositionFaite()
{
    static bool faite = false;
    return faite;
}

std::optional<QString> serveurActif()
{
    const auto s = AppPreferences::getActiveServerId();
    return s && !s->isEmpty() ? s : std::nullopt;
}

bool prefVraie(const QString &cle)
{
    try {
        return PreferencesStore::instance().boolean(cle).value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

void poserPref(const QString &cle)
{
    try {
        PreferencesStore::instance().setBool(cle, true);
    } catch (const StorageError &e) {
        qCWarning(lcAcces) << "préférence non enregistrée" << cle;
    }
}

QString cleBiometrieRefusee(const QString &serveur, std::int64_t userId)
{
    return QStringLiteral("e2ee_bio_refus_") + serveur + QLatin1Char('_') + QString::number(userId);
}

// The assistant orb with a round badge of a glyph at its lower right.
class OrbeBadge final : public QWidget {
public:
    OrbeBadge(BrivoGlyph glyphe, QWidget *parent = nullptr) : QWidget(parent)
    {
        // Room under the badge, so that the title below never touches it.
        setFixedSize(84, 96);
        auto *orbe = new BrivoOrb(56, false, false, this);
        orbe->setGeometry(0, 0, 84, 84);
        badge_ = new BrivoGlyphView(
            std::move(glyphe), 15, [](const BrivoTokens &t) { return t.onBrand; }, this);
        badge_->setBox(28);
        badge_->setGeometry(width() - 32, 84 - 32, 28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.surface), 2.5));
        p.setBrush(QColor(t.brand));
        p.drawEllipse(QRectF(badge_->geometry()).adjusted(-1, -1, 1, 1));
    }

private:
    BrivoGlyphView *badge_;
};

// The 20 emojis in 5 columns, each above its position.
class GrilleSequence final : public QWidget {
public:
    explicit GrilleSequence(const QStringList &sequence, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoType type(t);
        setAccessibleName(QStringLiteral("Séquence de secours : ") + sequenceLisible(sequence));
        auto *g = new QGridLayout(this);
        g->setContentsMargins(14, 14, 14, 14);
        g->setSpacing(8);
        for (int i = 0; i < sequence.size(); ++i) {
            auto *tuile = new QWidget;
            tuile->setObjectName(QStringLiteral("tuile-sequence"));
            auto *col = new QVBoxLayout(tuile);
            col->setContentsMargins(4, 6, 4, 6);
            col->setSpacing(2);
            BrivoTextStyle grand = type.body(t.text);
            grand.size = 26;
            auto *e = new BrivoTextLabel(sequence[i], grand);
            e->setAlignment(Qt::AlignHCenter);
            auto *n = new BrivoTextLabel(QString::number(i + 1), type.body(t.text3, 0.72, 600));
            n->setAlignment(Qt::AlignHCenter);
            col->addWidget(e);
            col->addWidget(n);
            g->addWidget(tuile, i / 5, i % 5);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.fill));
        for (const QWidget *tuile : findChildren<QWidget *>(QStringLiteral("tuile-sequence")))
            p.drawRoundedRect(QRectF(tuile->geometry()), 10, 10);
    }
};

// A button without action looks and acts disabled; `action` gives it back.
void actifSi(BrivoButton *b, bool actif, std::function<void()> action = {})
{
    b->setEnabled(actif);
    if (!actif)
        b->setOnPressed({});
    else if (action)
        b->setOnPressed(std::move(action));
}

BrivoButton *bouton(const QString &libelle, BrivoButtonVariant variante,
                    std::function<void()> action, bool large = false)
{
    BrivoButton::State s{libelle, variante, BrivoButtonSize::Lg};
    s.expand = large;
    return new BrivoButton(s, std::move(action));
}

BrivoButton *boutonTexte(const QString &libelle, std::function<void()> action)
{
    BrivoButton::State s{libelle, BrivoButtonVariant::Ghost, BrivoButtonSize::Sm};
    return new BrivoButton(s, std::move(action));
}

void enregistrerDansUnFichier(QWidget *context, QString texte, QString sujet)
{
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chemin = QFileDialog::getSaveFileName(
        context, sujet, dossier + QLatin1Char('/') + sujet + QStringLiteral(".txt"),
        QStringLiteral("Texte (*.txt)"));
    if (chemin.isEmpty())
        return;
    QSaveFile f(chemin);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly) || f.write(texte.toUtf8()) < 0 || !f.commit()) {
        BrivoToast::error(context, QStringLiteral("La séquence n’a pas pu être enregistrée."));
        return;
    }
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QString _cleRefus(std::int64_t userId)
{
    return QStringLiteral("e2ee_ne_plus_proposer_") + QString::number(userId);
}

void reinitialiserPropositionChiffrement() { propositionFaite() = false; }

QCoro::Task<bool> ouvrirChiffrement(QWidget *context, UserModel user, bool auDemarrage,
                                    bool recuperer)
{
    if (E2eeKeyService::isUnlocked())
        co_return true;
    QPointer<QWidget> garde(context);
    bool aDesCles = false;
    try {
        aDesCles = co_await E2eeKeyService::hasKeys();
    } catch (const std::exception &) {
        // Never offer to create a key when the service could not say whether one exists.
        if (garde)
            BrivoToast::error(garde, acces_textes::kInjoignable);
        co_return false;
    }
    if (!garde)
        co_return false;
    AccesChiffrement::Options o{user, !aDesCles, auDemarrage, recuperer && aDesCles};
    BrivoSheetOptions so;
    so.scrollable = true;
    so.bare = true;
    so.dismissible = aDesCles;
    std::function<QWidget *(BrivoSheet &)> contenu = [o](BrivoSheet &sheet) -> QWidget * {
        auto *acces = new AccesChiffrement(o);
        QPointer<BrivoSheet> s(&sheet);
        QObject::connect(acces, &AccesChiffrement::termine, acces, [s](bool ouvert) {
            if (s)
                s->close(ouvert);
        });
        return acces;
    };
    const QVariant v = co_await showBrivoSheet(garde, std::move(contenu), so);
    if (v.isValid() && v.toBool())
        co_return true;
    co_return E2eeKeyService::isUnlocked();
}

QCoro::Task<void> proposerChiffrementAuDemarrage(QWidget *context, UserModel user)
{
    if (E2eeKeyService::isUnlocked() || propositionFaite())
        co_return;
    propositionFaite() = true;
    if (prefVraie(_cleRefus(user.id)) || !context)
        co_return;
    co_await ouvrirChiffrement(context, std::move(user), true);
}

AccesChiffrement::Partager &AccesChiffrement::partager()
{
    static Partager p = enregistrerDansUnFichier;
    return p;
}

AccesChiffrement::AccesChiffrement(Options options, QWidget *parent)
    : QWidget(parent),
      o_(std::move(options)),
      mode_(o_.recuperer && !o_.creation ? Mode::recuperer : Mode::acces)
{
    setObjectName(QStringLiteral("acces-chiffrement"));
    setMinimumWidth(440);
    new QVBoxLayout(this);
    construire();
    launch(this, preparerBiometrie());
}

AccesChiffrement::~AccesChiffrement() = default;

QString AccesChiffrement::texteAPartager() const
{
    return QStringLiteral("Séquence de récupération Brivo DAV (") + o_.user.email
           + QStringLiteral(") :\n") + sequenceLisible(sequence_);
}

void AccesChiffrement::construire()
{
    // Keeps what is typed across rebuilds of the same view.
    const QString mdp = motDePasse_ ? motDePasse_->text() : QString();
    const QString conf = confirmation_ ? confirmation_->text() : QString();
    const QString code = code_ ? code_->text() : QString();
    motDePasse_ = confirmation_ = code_ = nullptr;
    terminer_ = nullptr;
    QLayout *l = layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto *page = new QWidget;
    l->addWidget(page);
    static_cast<QVBoxLayout *>(l)->addStretch(1);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(12);
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto titre = [&](const QString &texte) {
        auto *lbl = new BrivoTextLabel(texte, type.display(1.3, t.text, 700), 3);
        lbl->setObjectName(QStringLiteral("titre"));
        lbl->setAlignment(Qt::AlignHCenter);
        col->addWidget(lbl);
    };
    auto texte = [&](const QString &contenu, const BrivoColor &c) {
        auto *lbl = new BrivoTextLabel(contenu, type.body(c, 0.92), 12);
        lbl->setAlignment(Qt::AlignHCenter);
        col->addWidget(lbl);
        return lbl;
    };
    auto champ = [&](BrivoField::Options fo, const QString &initial) {
        fo.initial = initial;
        fo.enabled = !occupe_;
        auto *f = new BrivoField(std::move(fo));
        col->addWidget(f);
        return f;
    };
    auto secret = [&](const QString &libelle, std::function<void(const QString &)> soumis,
                      bool montreErreur, const QString &initial) {
        BrivoField::Options fo;
        fo.label = libelle;
        fo.obscure = masque_;
        fo.revealable = false;
        fo.onSubmitted = std::move(soumis);
        if (montreErreur)
            fo.error = erreur_;
        return champ(std::move(fo), initial);
    };
    auto oeil = [&]() {
        auto *b = boutonTexte(masque_ ? QStringLiteral("Afficher le mot de passe")
                                      : QStringLiteral("Masquer le mot de passe"),
                              [this]() { basculerMasque(); });
        b->setObjectName(QStringLiteral("oeil"));
        col->addWidget(b, 0, Qt::AlignRight);
    };

    if (mode_ == Mode::sequence) {
        titre(QStringLiteral("Ta séquence de secours"));
        texte(QStringLiteral("Si tu oublies ton mot de passe de chiffrement, ces 20 emojis — dans "
                             "cet ordre — sont la SEULE façon de rouvrir tes contenus. Elle ne te "
                             "sera plus jamais montrée."),
              t.text2);
        col->addWidget(new GrilleSequence(sequence_));
        auto *rang = new QHBoxLayout;
        rang->addWidget(bouton(
            QStringLiteral("Copier"), BrivoButtonVariant::Secondary, [this]() { copier(); }, true));
        rang->addWidget(bouton(
            QStringLiteral("Enregistrer…"), BrivoButtonVariant::Secondary,
            [this]() { enregistrer(); }, true));
        col->addLayout(rang);
        texte(QStringLiteral("Range-la dans un gestionnaire de mots de passe ou sur papier — "
                             "jamais dans une conversation."),
              t.text3);
        auto *coche = new QCheckBox(QStringLiteral("J’ai mis ma séquence en lieu sûr"));
        coche->setObjectName(QStringLiteral("en-lieu-sur"));
        coche->setChecked(enLieuSur_);
        connect(coche, &QCheckBox::toggled, this, [this](bool c) { cocherEnLieuSur(c); });
        col->addWidget(coche);
        terminer_ = bouton(
            QStringLiteral("Terminer"), BrivoButtonVariant::Primary, [this]() { finir(); }, true);
        actifSi(terminer_, enLieuSur_, [this]() { finir(); });
        col->addWidget(terminer_);
        return;
    }

    col->addWidget(new OrbeBadge(o_.creation ? BrivoGlyph(glyphes_chiffrement::cle())
                                             : BrivoGlyph(glyphes_chiffrement::cadenas())),
                   0, Qt::AlignHCenter);

    if (mode_ == Mode::recuperer) {
        titre(QStringLiteral("Rouvrir avec ton code de secours"));
        texte(
            QStringLiteral("Ton code de secours — les 20 émojis notés à la création de ta clé — "
                           "te permet de choisir un nouveau mot de passe de chiffrement. Sans lui "
                           "ni ton mot de passe, personne, pas même Brivo, ne peut rouvrir tes "
                           "données."),
            t.text2);
        BrivoField::Options fo;
        fo.label = QStringLiteral("Code de secours (20 émojis)");
        fo.placeholder = QStringLiteral("🐶 🦊 🌵 …");
        fo.minLines = 3;
        fo.maxLines = 3;
        fo.autofocus = true;
        fo.help = QStringLiteral(
            "Espaces et retours à la ligne sont ignorés : colle-la telle "
            "quelle.");
        code_ = champ(std::move(fo), code);
        auto *coller = boutonTexte(QStringLiteral("Coller"), [this]() {
            const QString presse = QGuiApplication::clipboard()->text();
            if (!presse.isEmpty() && code_)
                code_->setText(presse);
        });
        actifSi(coller, !occupe_);
        col->addWidget(coller, 0, Qt::AlignRight);
        motDePasse_ = secret(
            QStringLiteral("Nouveau mot de passe de chiffrement"),
            [this](const QString &) {
                if (confirmation_)
                    confirmation_->input()->setFocus();
            },
            false, mdp);
        oeil();
        confirmation_ = secret(
            QStringLiteral("Confirmation"), [this](const QString &) { rouvrir(); }, true, conf);
        BrivoButton::State s{QStringLiteral("Rouvrir ma clé"), BrivoButtonVariant::Primary,
                             BrivoButtonSize::Lg};
        s.expand = true;
        s.loading = occupe_;
        auto *principal = new BrivoButton(s, [this]() { rouvrir(); });
        principal->setObjectName(QStringLiteral("rouvrir"));
        actifSi(principal, !occupe_);
        col->addWidget(principal);
        auto *retour = bouton(
            QStringLiteral("Revenir au mot de passe"), BrivoButtonVariant::Secondary,
            [this]() { revenir(); }, true);
        actifSi(retour, !occupe_);
        col->addWidget(retour);
        return;
    }

    titre(o_.creation ? QStringLiteral("Protège tes échanges") : acces_textes::kTitreVerrou);
    texte(o_.creation
              ? QStringLiteral(
                  "Messagerie, Drive et documents sont chiffrés. Choisis un mot de passe de "
                  "chiffrement, DIFFÉRENT de celui de connexion : le serveur ne le connaît "
                  "jamais, c’est ce qui fait que personne d’autre — pas même Brivo — ne peut "
                  "lire tes contenus. Sans lui (ni ta séquence de secours), ils restent "
                  "illisibles, même pour nous.")
              : QStringLiteral("Pour les ouvrir, tape ton mot de passe de chiffrement : celui que "
                               "tu as choisi pour protéger tes fichiers, différent de ton mot de "
                               "passe de connexion. Il ne quitte jamais cet appareil."),
          t.text2);
    if (!o_.creation && biometrieOfferte_) {
        auto *bio = bouton(
            QStringLiteral("Déverrouiller avec ") + libelleBiometrie_,
            BrivoButtonVariant::Secondary, [this]() { launch(this, deverrouillerBiometrie()); },
            true);
        bio->setObjectName(QStringLiteral("biometrie"));
        actifSi(bio, !occupe_);
        col->addWidget(bio);
        texte(QStringLiteral("ou avec le mot de passe"), t.text3);
    }
    motDePasse_ = secret(
        QStringLiteral("Mot de passe de chiffrement"),
        [this](const QString &) {
            if (o_.creation && confirmation_)
                confirmation_->input()->setFocus();
            else
                soumettre();
        },
        !o_.creation, mdp);
    oeil();
    if (!biometrieOfferte_ && !o_.auDemarrage)
        QTimer::singleShot(0, motDePasse_->input(),
                           [w = QPointer<QWidget>(motDePasse_->input())]() {
                               if (w)
                                   w->setFocus();
                           });
    if (o_.creation) {
        confirmation_ = secret(
            QStringLiteral("Confirmation"), [this](const QString &) { soumettre(); }, true, conf);
        texte(QStringLiteral("À l’étape suivante, une séquence de 20 emojis te sera donnée : "
                             "c’est ta seule issue si tu oublies ce mot de passe."),
              t.warning);
    } else {
        auto *oubli =
            boutonTexte(QStringLiteral("Je ne m’en souviens plus"), [this]() { oublie(); });
        oubli->setObjectName(QStringLiteral("oubli"));
        actifSi(oubli, !occupe_);
        col->addWidget(oubli, 0, Qt::AlignLeft);
    }
    BrivoButton::State s{o_.creation ? QStringLiteral("Créer ma clé de chiffrement")
                                     : QStringLiteral("Déverrouiller"),
                         BrivoButtonVariant::Primary, BrivoButtonSize::Lg};
    s.expand = true;
    s.loading = occupe_ && !biometrieOfferte_;
    auto *principal = new BrivoButton(s, [this]() { soumettre(); });
    principal->setObjectName(QStringLiteral("principal"));
    actifSi(principal, !occupe_);
    col->addWidget(principal);
    if (o_.auDemarrage) {
        auto *rang = new QHBoxLayout;
        auto *tard = bouton(QStringLiteral("Plus tard"), BrivoButtonVariant::Secondary,
                            [this]() { plusTard(); });
        actifSi(tard, !occupe_);
        auto *jamais = boutonTexte(QStringLiteral("Ne plus me le proposer au démarrage"),
                                   [this]() { nePlusProposer(); });
        jamais->setObjectName(QStringLiteral("ne-plus-proposer"));
        actifSi(jamais, !occupe_);
        rang->addWidget(jamais);
        rang->addStretch(1);
        rang->addWidget(tard);
        col->addLayout(rang);
    }
}

void AccesChiffrement::setOccupe(bool occupe)
{
    occupe_ = occupe;
    construire();
}

void AccesChiffrement::soumettre()
{
    if (occupe_ || mode_ != Mode::acces || !motDePasse_)
        return;
    const QString mdp = motDePasse_->text();
    if (mdp.isEmpty()) {
        erreur_ = QStringLiteral("Saisis ton mot de passe de chiffrement.");
        construire();
        return;
    }
    if (o_.creation) {
        if (mdp.size() < 8) {
            erreur_ = QStringLiteral("Au moins 8 caractères, pour qu’il résiste aux essais.");
            construire();
            return;
        }
        if (!confirmation_ || mdp != confirmation_->text()) {
            erreur_ = QStringLiteral("Les deux mots de passe ne correspondent pas.");
            construire();
            return;
        }
    }
    launch(this, valider(mdp, false));
}

QCoro::Task<void> AccesChiffrement::valider(QString motDePasse, bool depuisBiometrie)
{
    QPointer<AccesChiffrement> garde(this);
    erreur_.reset();
    setOccupe(true);
    const bool creation = o_.creation;
    const std::int64_t userId = o_.user.id;
    try {
        if (creation) {
            QStringList seq = co_await E2eeKeyService::setupKeys(motDePasse, userId);
            if (!garde)
                co_return;
            sequence_ = std::move(seq);
        } else {
            const bool ok = co_await E2eeKeyService::unlockKeys(motDePasse, userId);
            if (!garde)
                co_return;
            if (!ok) {
                erreur_ = QStringLiteral(
                    "Ce n’est pas ton mot de passe de chiffrement (attention : ce n’est pas celui "
                    "de connexion). Réessaie, ou choisis « Je ne m’en souviens plus ».");
                setOccupe(false);
                co_return;
            }
        }
        if (!depuisBiometrie)
            co_await offrirBiometrie(motDePasse);
        if (!garde)
            co_return;
        occupe_ = false;
        if (creation) {
            mode_ = Mode::sequence;
            construire();
        } else {
            construire();
            emit termine(true);
        }
    } catch (const std::exception &e) {
        qCWarning(lcAcces) << "clé de chiffrement :" << e.what();
        if (!garde)
            co_return;
        erreur_ = acces_textes::kInjoignable;
        setOccupe(false);
    }
}

QCoro::Task<void> AccesChiffrement::preparerBiometrie()
{
    QPointer<AccesChiffrement> garde(this);
    const std::optional<QString> libelle = co_await CleBiometrique::biometrie();
    if (!garde)
        co_return;
    if (!libelle) {
        // The label of the owner authentication names the biometry in the texts.
        const VaultAvailability a = co_await VaultService::checkAvailability();
        if (garde)
            libelleBiometrie_ = VaultService::biometricLabel(a);
        co_return;
    }
    biometrieDisponible_ = true;
    libelleBiometrie_ = *libelle;
    const auto serveur = serveurActif();
    if (!serveur || o_.creation)
        co_return;
    const bool stocke = co_await VaultStorage::hasE2eePassword(*serveur, o_.user.id);
    if (!garde || !stocke)
        co_return;
    biometrieOfferte_ = true;
    construire();
    // Offered: the biometric prompt comes without a tap.
    co_await deverrouillerBiometrie();
}

QCoro::Task<void> AccesChiffrement::deverrouillerBiometrie()
{
    QPointer<AccesChiffrement> garde(this);
    const auto serveur = serveurActif();
    if (!serveur || occupe_)
        co_return;
    const std::optional<QString> mdp = co_await VaultStorage::getE2eePassword(*serveur, o_.user.id);
    if (!garde)
        co_return;
    if (!mdp) {
        const bool existe = co_await VaultStorage::hasE2eePassword(*serveur, o_.user.id);
        if (!garde || existe)
            co_return;
        biometrieOfferte_ = false;
        erreur_ = libelleBiometrie_
                  + QStringLiteral(
                      " a changé sur cet appareil : tape ton mot de passe de "
                      "chiffrement une fois.");
        construire();
        co_return;
    }
    co_await valider(*mdp, true);
}

QCoro::Task<void> AccesChiffrement::offrirBiometrie(QString motDePasse)
{
    QPointer<AccesChiffrement> garde(this);
    if (!biometrieDisponible_ || biometrieOfferte_)
        co_return;
    const auto serveur = serveurActif();
    if (!serveur)
        co_return;
    const QString refus = cleBiometrieRefusee(*serveur, o_.user.id);
    if (prefVraie(refus))
        co_return;
    BrivoConfirmOptions co;
    co.title =
        QStringLiteral("Utiliser ") + libelleBiometrie_ + QStringLiteral(" la prochaine fois ?");
    co.confirmLabel = QStringLiteral("Utiliser ") + libelleBiometrie_;
    co.cancelLabel = QStringLiteral("Plus tard");
    const bool oui = co_await brivoConfirm(
        this,
        QStringLiteral("Ta clé de chiffrement s’ouvrira avec ") + libelleBiometrie_
            + QStringLiteral(" sur cet appareil seulement. Tu pourras le couper dans Mon profil "
                             "› Sécurité."),
        co);
    if (!oui) {
        poserPref(refus);
        co_return;
    }
    if (co_await VaultStorage::saveE2eePassword(motDePasse, *serveur, o_.user.id))
        co_await VaultStorage::setEnabled(true);
}

void AccesChiffrement::rouvrir()
{
    if (occupe_ || mode_ != Mode::recuperer || !code_ || !motDePasse_ || !confirmation_)
        return;
    const QString code = code_->text();
    const QString nouveau = motDePasse_->text();
    if (normaliserSaisie(code).isEmpty())
        erreur_ = QStringLiteral("Colle ou tape ton code de secours (les 20 émojis).");
    else if (nouveau.size() <= 7)
        erreur_ = QStringLiteral("Le nouveau mot de passe doit faire au moins 8 caractères.");
    else if (nouveau != confirmation_->text())
        erreur_ = QStringLiteral("Les deux mots de passe ne correspondent pas.");
    else {
        launch(this, recuperer(nouveau, code));
        return;
    }
    construire();
}

QCoro::Task<void> AccesChiffrement::recuperer(QString nouveau, QString code)
{
    QPointer<AccesChiffrement> garde(this);
    erreur_.reset();
    setOccupe(true);
    const std::int64_t userId = o_.user.id;
    try {
        const bool ok = co_await E2eeKeyService::reprendreAvecSequence(nouveau, code, userId);
        if (!garde)
            co_return;
        if (!ok) {
            erreur_ = QStringLiteral(
                "Ce code de secours ne correspond pas. Vérifie l’ordre des "
                "émojis.");
            setOccupe(false);
            co_return;
        }
        // The password kept behind biometrics is the old one.
        if (const auto serveur = serveurActif())
            co_await VaultStorage::deleteE2eePassword(*serveur, userId);
        if (!garde)
            co_return;
        co_await offrirBiometrie(nouveau);
        if (!garde)
            co_return;
        BrivoToast::success(this, QStringLiteral("Clé rouverte — ton nouveau mot de passe de "
                                                 "chiffrement est en place."));
        occupe_ = false;
        construire();
        emit termine(true);
    } catch (const E2eeStateError &e) {
        if (!garde)
            co_return;
        erreur_ = QString::fromUtf8(e.what()) == e2ee_texts::kSansSequence
                      ? QStringLiteral(
                          "Aucune séquence de récupération n’existe pour ce compte. "
                          "Sans le mot de passe, les contenus chiffrés ne peuvent "
                          "pas être rouverts.")
                      : acces_textes::kInjoignable;
        setOccupe(false);
    } catch (const std::exception &e) {
        qCWarning(lcAcces) << "récupération :" << e.what();
        if (!garde)
            co_return;
        erreur_ = acces_textes::kInjoignable;
        setOccupe(false);
    }
}

void AccesChiffrement::oublie()
{
    if (occupe_ || o_.creation)
        return;
    erreur_.reset();
    if (motDePasse_)
        motDePasse_->setText({});
    mode_ = Mode::recuperer;
    motDePasse_ = nullptr;
    confirmation_ = nullptr;
    construire();
}

void AccesChiffrement::revenir()
{
    if (occupe_)
        return;
    erreur_.reset();
    motDePasse_ = nullptr;
    confirmation_ = nullptr;
    mode_ = Mode::acces;
    construire();
}

void AccesChiffrement::basculerMasque()
{
    masque_ = !masque_;
    for (BrivoField *f : {motDePasse_, confirmation_})
        if (f)
            if (auto *line = qobject_cast<QLineEdit *>(f->input()))
                line->setEchoMode(masque_ ? QLineEdit::Password : QLineEdit::Normal);
    if (auto *b = findChild<BrivoButton *>(QStringLiteral("oeil"))) {
        BrivoButton::State s = b->state();
        s.label = masque_ ? QStringLiteral("Afficher le mot de passe")
                          : QStringLiteral("Masquer le mot de passe");
        b->setState(s);
    }
}

void AccesChiffrement::cocherEnLieuSur(bool coche)
{
    enLieuSur_ = coche;
    if (terminer_)
        actifSi(terminer_, coche, [this]() { finir(); });
}

void AccesChiffrement::copier()
{
    BrivoPlateforme::instance().copierLocal(sequenceLisible(sequence_));
    BrivoToast::success(
        this, QStringLiteral("Séquence copiée — effacée du presse-papiers dans 1 minute"));
}

void AccesChiffrement::enregistrer()
{
    if (partager())
        partager()(this, texteAPartager(), QStringLiteral("Séquence de récupération Brivo DAV"));
}

void AccesChiffrement::plusTard()
{
    if (!occupe_)
        emit termine(false);
}

void AccesChiffrement::nePlusProposer()
{
    if (occupe_)
        return;
    poserPref(_cleRefus(o_.user.id));
    emit termine(false);
}

void AccesChiffrement::finir()
{
    if (mode_ == Mode::sequence && enLieuSur_)
        emit termine(true);
}

E2eeLockedOverlay::E2eeLockedOverlay(QString message, std::function<void()> action, QString retour,
                                     QWidget *parent)
    : QWidget(parent), action_(std::move(action))
{
    setObjectName(QStringLiteral("e2ee-verrou"));
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *ext = new QVBoxLayout(this);
    ext->addStretch(1);
    auto *bloc = new QWidget;
    bloc->setMaximumWidth(420);
    auto *col = new QVBoxLayout(bloc);
    col->setSpacing(12);
    col->addWidget(new OrbeBadge(glyphes_chiffrement::cadenas()), 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(acces_textes::kTitreVerrou, type.display(1.2, t.text, 700), 3);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    auto *texte = new BrivoTextLabel(message, type.body(t.text2, 0.92), 8);
    texte->setAlignment(Qt::AlignHCenter);
    col->addWidget(texte);
    auto *b = bouton(QStringLiteral("Déverrouiller"), BrivoButtonVariant::Primary,
                     [this]() { deverrouiller(false); });
    b->setObjectName(QStringLiteral("deverrouiller"));
    col->addWidget(b, 0, Qt::AlignHCenter);
    auto *oubli =
        boutonTexte(QStringLiteral("Je ne m’en souviens plus"), [this]() { deverrouiller(true); });
    col->addWidget(oubli, 0, Qt::AlignHCenter);
    BrivoButton::State rs{retour, BrivoButtonVariant::Ghost, BrivoButtonSize::Sm};
    rs.icon = BrivoSymbole::ChevronGauche;
    auto *r = new BrivoButton(rs, [this]() {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });
    r->setObjectName(QStringLiteral("retour"));
    retour_ = r;
    col->addWidget(r, 0, Qt::AlignHCenter);
    // Between stretches rather than aligned: the block then gets the height its wrapped texts
    // need at the width it really has.
    auto *rang = new QHBoxLayout;
    rang->addStretch(1);
    rang->addWidget(bloc, 100);
    rang->addStretch(1);
    ext->addLayout(rang);
    ext->addStretch(1);
    r->setVisible(false);
    QTimer::singleShot(0, this, [this]() { retour_->setVisible(retourVisible()); });
}

bool E2eeLockedOverlay::retourVisible() const
{
    const Navigator *nav = Navigator::of(this);
    return nav && nav->canPop();
}

void E2eeLockedOverlay::deverrouiller(bool recuperer) { launch(this, ouvrir(recuperer)); }

QCoro::Task<void> E2eeLockedOverlay::ouvrir(bool recuperer)
{
    QPointer<E2eeLockedOverlay> garde(this);
    const std::optional<UserModel> &user = AppSession::instance().user();
    if (!user)
        co_return;
    const bool ouvert = co_await ouvrirChiffrement(this, *user, false, recuperer);
    if (garde && ouvert && action_)
        action_();
}

}  // namespace brivo
