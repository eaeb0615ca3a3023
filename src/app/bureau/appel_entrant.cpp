#include "app/bureau/appel_entrant.h"

#include "app/routeur/app_nav.h"
#include "core/bureau/canal_mac_app.h"
#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo {

namespace {

// A telephone handset, 24-unit path.
const QString kCheminTelephone = QStringLiteral(
    "M6.62 10.79c1.44 2.83 3.76 5.14 6.59 6.59l2.2-2.2c.27-.27.67-.36 1.02-.24 1.12.37 2.33.57 "
    "3.57.57.55 0 1 .45 1 1V20c0 .55-.45 1-1 1C10.61 21 3 13.39 3 4c0-.55.45-1 1-1h3.5c.55 0 1 "
    ".45 1 1 0 1.25.2 2.45.57 3.57.11.35.03.74-.25 1.02l-2.2 2.2z");

// The call's symbol, 30 points, in the brand colour.
class SymboleAppel final : public QWidget {
public:
    SymboleAppel(QString chemin, QWidget *parent = nullptr)
        : QWidget(parent), chemin_(std::move(chemin))
    {
        setFixedSize(30, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const qreal dpr = devicePixelRatioF();
        QImage image = BrivoIcon::render(chemin_, int(30 * dpr), BrivoTokens::of(this).brand);
        image.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(0, 0), image);
    }

private:
    QString chemin_;
};

// Without a media stack the desktop's bell rings every 2 s.
class SonnerieCloche final : public SonnerieAppel {
public:
    void jouer() override
    {
        QApplication::beep();
        timer_.startPeriodic(2000, []() { QApplication::beep(); });
    }
    void arreter() override { timer_.stop(); }

private:
    Timer timer_;
};

struct EtatAppel {
    std::optional<QString> appel;
    std::unique_ptr<SonnerieAppel> sonnerie;
    std::unique_ptr<Timer> minuterie;
    QPointer<OverlaySheet> feuille;
    std::function<QWidget *()> contexte;
    std::function<QCoro::Task<void>()> montrer;
    std::function<std::unique_ptr<SonnerieAppel>()> fabrique;
};

EtatAppel &etat()
{
    static EtatAppel e;
    return e;
}

QWidget *contexte() { return etat().contexte ? etat().contexte() : AppNav::rootContext(); }

void arreterSonnerie()
{
    EtatAppel &e = etat();
    e.minuterie.reset();
    if (auto s = std::move(e.sonnerie))
        s->arreter();
}

QCoro::Task<void> montrerApp()
{
    if (etat().montrer) {
        auto montrer = etat().montrer;
        co_await montrer();
        co_return;
    }
    CanalMac::montrer();
}

OverlaySheet *ouvrirFeuille(QWidget *ctx, const QString &contenu, const QString &titre, bool video)
{
    OverlayHost *host = OverlayHost::of(ctx);
    if (!host)
        return nullptr;
    const BrivoTokens t = BrivoTokens::of(ctx);
    const BrivoTexte texte(t);

    auto *carte = new BrivoGlass;
    carte->setRadius(22);
    carte->setDense(true);
    carte->setOmbre(true);
    const QMargins ombre = carte->shadowMargins();
    auto *colonne = new QVBoxLayout(carte);
    colonne->setContentsMargins(ombre.left() + 24, ombre.top() + 22, ombre.right() + 24,
                                ombre.bottom() + 18);
    colonne->setSpacing(0);
    auto *symbole =
        new SymboleAppel(video ? BrivoIcon::path(QStringLiteral("visio")) : kCheminTelephone);
    colonne->addWidget(symbole, 0, Qt::AlignHCenter);
    colonne->addSpacing(12);
    auto *ligneTitre = new BrivoTextLabel(titre, texte.headline(), 2);
    ligneTitre->setAlignment(Qt::AlignHCenter);
    colonne->addWidget(ligneTitre);
    colonne->addSpacing(4);
    auto *ligneContenu = new BrivoTextLabel(contenu, texte.footnote().withColor(t.text2), 2);
    ligneContenu->setAlignment(Qt::AlignHCenter);
    colonne->addWidget(ligneContenu);
    colonne->addSpacing(18);
    carte->setAccessibleName(titre);

    auto feuille = std::make_shared<QPointer<OverlaySheet>>();
    auto fermerAvec = [feuille](bool valeur) {
        return [feuille, valeur]() {
            if (*feuille)
                (*feuille)->close(valeur);
        };
    };
    auto *refuser =
        new BrivoButton({AppelEntrantMac::kRefuser, BrivoButtonVariant::Danger}, fermerAvec(false));
    auto *accepter =
        new BrivoButton({video ? AppelEntrantMac::kRejoindre : AppelEntrantMac::kDecrocher,
                         BrivoButtonVariant::Primary},
                        fermerAvec(true));
    refuser->setObjectName(QStringLiteral("refuser"));
    accepter->setObjectName(QStringLiteral("accepter"));
    auto *rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    rangee->addStretch(1);
    rangee->addWidget(refuser);
    rangee->addWidget(accepter);
    rangee->addStretch(1);
    colonne->addLayout(rangee);

    OverlaySheet::Options options;
    options.maxWidth = 320 + ombre.left() + ombre.right();
    options.centred = true;
    options.veilDismisses = false;
    options.transitionMs = 220;
    options.onDismissRequest = []() {};  // only the two buttons answer
    *feuille = OverlaySheet::open(host, carte, options);
    QAccessibleEvent annonce(carte, QAccessible::Alert);
    QAccessible::updateAccessibility(&annonce);
    return *feuille;
}

}  // namespace

void AppelEntrantMac::setContexte(std::function<QWidget *()> c) { etat().contexte = std::move(c); }
void AppelEntrantMac::setMontrer(std::function<QCoro::Task<void>()> m)
{
    etat().montrer = std::move(m);
}
void AppelEntrantMac::setSonnerie(std::function<std::unique_ptr<SonnerieAppel>()> f)
{
    etat().fabrique = std::move(f);
}
std::optional<QString> AppelEntrantMac::appelEnCours() { return etat().appel; }
QWidget *AppelEntrantMac::feuille() { return etat().feuille; }

QCoro::Task<void> AppelEntrantMac::sonner(QString appelId, Action accepter, Action refuser,
                                          QString contenu, QString titre, bool video)
{
    EtatAppel &e = etat();
    if (e.appel || !contexte())
        co_return;
    e.appel = appelId;
    co_await montrerApp();

    e.sonnerie = e.fabrique ? e.fabrique() : std::make_unique<SonnerieCloche>();
    if (e.sonnerie)
        e.sonnerie->jouer();
    e.minuterie = std::make_unique<Timer>();
    e.minuterie->start(kSonnerieMs, [appelId]() { fermer(appelId); });

    QPointer<QWidget> ctx(contexte());
    QVariant reponse;
    if (ctx && ctx->isVisible()) {
        e.feuille = ouvrirFeuille(ctx, contenu, titre, video);
        if (e.feuille) {
            QPointer<OverlaySheet> feuille = e.feuille;
            reponse = co_await feuille->result();
        }
    } else {
        co_return;  // no sheet: the ringtone rings until the timer stops it
    }
    const bool encore = etat().appel == appelId;
    arreterSonnerie();
    if (!encore)
        co_return;
    etat().appel.reset();
    if (reponse.isValid() && reponse.toBool())
        co_await accepter();
    else if (reponse.isValid())
        co_await refuser();
}

void AppelEntrantMac::fermer(const QString &appelId)
{
    EtatAppel &e = etat();
    if (e.appel != appelId)
        return;
    e.appel.reset();
    arreterSonnerie();
    if (e.feuille)
        e.feuille->close();  // an invalid answer: neither action runs
}

VisioCallkitService &VisioCallkitService::instance()
{
    static VisioCallkitService s;
    return s;
}

QCoro::Task<void> VisioCallkitService::init(Accepter accepter)
{
    accepter_ = std::move(accepter);
    initialise_ = true;
    co_return;
}

QCoro::Task<void> VisioCallkitService::showIncomingVisioCall(QString meetingId, QString message)
{
    AppelEntrantMac::Action accepter = [meetingId, message]() -> QCoro::Task<void> {
        auto &service = VisioCallkitService::instance();
        if (service.accepter_)
            service.accepter_({}, meetingId, message);
        co_return;
    };
    AppelEntrantMac::Action refuser = []() -> QCoro::Task<void> { co_return; };
    QString id = QStringLiteral("visio-") + meetingId;
    QString contenu = kContenu;
    co_await AppelEntrantMac::sonner(std::move(id), std::move(accepter), std::move(refuser),
                                     std::move(contenu), std::move(message), true);
}

QCoro::Task<std::optional<QString>> VisioCallkitService::jetonCetAppareil()
{
    co_return std::nullopt;
}

QCoro::Task<void> VisioCallkitService::requestPermissions() { co_return; }

}  // namespace brivo
