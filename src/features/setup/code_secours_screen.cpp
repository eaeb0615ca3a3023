#include "features/setup/code_secours_screen.h"

#include "core/adresses/server_address.h"
#include "core/liaison/demande_liaison.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/saisie_espace.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

// One row of the list: avatar, name, host and the radio mark.
class RangeeEspace final : public QWidget {
public:
    RangeeEspace(const QString &titre, const QString &sousTitre, bool coche, bool lien,
                 std::function<void()> choisir, QWidget *parent = nullptr)
        : QWidget(parent), coche_(coche), choisir_(std::move(choisir))
    {
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoType type(t);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(titre);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(12, 8, 40, 8);
        h->setSpacing(12);
        if (!lien)
            h->addWidget(new BrivoAvatar({.name = titre, .size = 32}));
        else
            h->addSpacing(32);
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        col->addWidget(new BrivoTextLabel(titre, type.body(t.text, 1.0, 600), 1));
        if (!sousTitre.isEmpty())
            col->addWidget(new BrivoTextLabel(sousTitre, type.body(t.text2, 0.86), 1));
        h->addLayout(col, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF marque(width() - 34, (height() - 22) / 2.0, 22, 22);
        if (coche_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.brand));
            p.drawEllipse(marque);
            p.setBrush(QColor(t.onBrand));
            p.drawEllipse(marque.adjusted(7, 7, -7, -7));
        } else {
            p.setPen(QPen(QColor(t.text3), 1.5));
            p.drawEllipse(marque.adjusted(1, 1, -1, -1));
        }
        p.fillRect(QRectF(12, height() - t.hairline(), width() - 12, t.hairline()), QColor(t.line));
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (choisir_ && isEnabled())
            choisir_();
    }

private:
    bool coche_;
    std::function<void()> choisir_;
};

}  // namespace

CodeSecoursScreen::CodeSecoursScreen(QWidget *parent) : EcranArrivee(parent)
{
    setObjectName(QStringLiteral("CodeSecoursScreen"));
    CadreAccueil::Options o;
    o.largeurContenu = 460;
    o.compacte.largeurMax = 440;
    installer(std::move(o));
    cadre()->setRetenir([this]() { return occupe_; });
    controleur_ = new CodeCasesController([this](const QString &) { envoyer(); }, this);
    cases_ = garder(new CodeCases(controleur_));
    connect(controleur_, &CodeCasesController::change, this, [this]() { reconstruire(); });
    adresse_ = garder(new ChampEspace(
        {.surValidation = [this](const QString &) { cases_->caseA(0)->setFocus(); }}));
    serveurs_ = AppPreferences::getServers();
    if (const std::optional<SavedServer> actif = AppPreferences::getActiveServer())
        choisi_ = actif->id;
    else if (!serveurs_.isEmpty())
        choisi_ = serveurs_.first().id;
    reconstruire();
    QTimer::singleShot(0, this, [this]() {
        if (choisi_)
            cases_->caseA(0)->setFocus();
        else
            adresse_->saisie()->setFocus();
    });
}

CodeSecoursScreen::~CodeSecoursScreen() { controleur_->liberer(); }

void CodeSecoursScreen::choisir(std::optional<QString> serverId)
{
    if (occupe_)
        return;
    choisi_ = std::move(serverId);
    reconstruire();
    if (!choisi_)
        QTimer::singleShot(0, this, [this]() { adresse_->saisie()->setFocus(); });
}

std::optional<QString> CodeSecoursScreen::adresse(QString *erreur) const
{
    if (choisi_)
        for (const SavedServer &s : serveurs_)
            if (s.id == *choisi_)
                return s.url;
    const QString saisie = adresse_->text();
    if (const std::optional<QString> refus = SaisieEspace::valider(saisie)) {
        if (erreur)
            *erreur = *refus;
        return std::nullopt;
    }
    return SaisieEspace::url(saisie);
}

void CodeSecoursScreen::envoyer()
{
    if (occupe_)
        return;
    QString message;
    const std::optional<QString> a = adresse(&message);
    if (!a) {
        erreurAdresse_ = message;
        adresse_->setErreur(message);
        reconstruire();
        return;
    }
    if (QWidget *f = focusWidget())
        f->clearFocus();
    launch(this, relier(*a, controleur_->code()));
}

QCoro::Task<void> CodeSecoursScreen::relier(QString adresse, QString code)
{
    ScreenGuard guard(this);
    occupe_ = true;
    erreur_.reset();
    erreurAdresse_.reset();
    adresse_->setErreur(std::nullopt);
    cadre()->setOccupe(true);
    reconstruire();
    std::optional<QString> resultat;
    if (relier_) {
        resultat = co_await guard(relier_(adresse, code));
    } else {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("hote"), adresse);
        q.addQueryItem(QStringLiteral("code"), code);
        const QVariant v = co_await guard(
            NavigationApp::push(QStringLiteral("/liaison?") + q.toString(QUrl::FullyEncoded)));
        if (v.canConvert<QString>() && !v.toString().isEmpty())
            resultat = v.toString();
    }
    occupe_ = false;
    cadre()->setOccupe(false);
    erreur_ = resultat;
    if (resultat) {
        controleur_->setErreur(true);
        controleur_->vider();
    }
    reconstruire();
}

void CodeSecoursScreen::construire(QVBoxLayout *c)
{
    titre(c, QStringLiteral("Se connecter avec un code"), false);
    texte(c,
          QStringLiteral("Le code à 8 caractères est affiché sous le QR code, sur ton ordinateur "
                         "(ta photo en bas de la barre de gauche › Connecter mon téléphone)."),
          false);
    legende(c, QStringLiteral("Ton espace Brivo DAV"));
    if (!serveurs_.isEmpty()) {
        for (const SavedServer &s : std::as_const(serveurs_)) {
            const QUrl u(s.url);
            const QString id = s.id;
            auto *r = new RangeeEspace(s.name, u.host().isEmpty() ? s.url : u.host(),
                                       choisi_ == s.id, false, [this, id]() { choisir(id); });
            r->setEnabled(!occupe_);
            c->addWidget(r);
        }
        auto *autre = new RangeeEspace(QStringLiteral("Un autre espace"), QString(), !choisi_, true,
                                       [this]() { choisir(std::nullopt); });
        autre->setEnabled(!occupe_);
        c->addWidget(autre);
    }
    if (!choisi_) {
        adresse_->setActif(!occupe_);
        c->addWidget(adresse_);
    }
    legende(c, QStringLiteral("Code de connexion"));
    cases_->setActif(!occupe_);
    c->addWidget(cases_);
    if (erreur_)
        alerte(c, *erreur_, BrivoTone::Danger);
    const bool pret = !occupe_ && controleur_->code().size() == CodeCasesController::kCases;
    bouton(c, QStringLiteral("Se connecter"), BrivoButtonVariant::Primary,
           pret ? std::function<void()>([this]() { envoyer(); }) : std::function<void()>(), true,
           occupe_);
    c->addStretch(1);
}

}  // namespace brivo::setup
