#include "features/home/brivo_sidebar_mac.h"

#include <QResizeEvent>

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/session/app_session.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_tuile.h"
#include "design/kit/brivo_interpolation.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_color.h"
#include "design/theme/brivo_type.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brivo::home {

namespace {

constexpr int kHautEntree = 30;
constexpr int kHautTitre = 28;
constexpr int kDebutListe = 44 + 44 + 40;  // title-bar zone, space header, search

// Resize handle: 8 points over the panel's right edge.
class Poignee final : public QWidget {
public:
    explicit Poignee(QWidget *parent) : QWidget(parent)
    {
        setCursor(Qt::SplitHCursor);
        setObjectName(QStringLiteral("poignee-sidebar"));
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { x_ = e->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const double x = e->globalPosition().x();
        SidebarMacEtat::instance().tirer(x - x_);
        x_ = x;
    }
    void mouseReleaseEvent(QMouseEvent *) override { SidebarMacEtat::instance().finTirer(); }

private:
    double x_ = 0;
};

void chevron(QPainter &p, QPointF c, double s, bool bas, const QColor &couleur)
{
    QPen pen(couleur, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    QPainterPath path;
    if (bas) {
        path.moveTo(c + QPointF(-s / 2, -s / 4));
        path.lineTo(c + QPointF(0, s / 4));
        path.lineTo(c + QPointF(s / 2, -s / 4));
    } else {
        path.moveTo(c + QPointF(-s / 4, -s / 2));
        path.lineTo(c + QPointF(s / 4, 0));
        path.lineTo(c + QPointF(-s / 4, s / 2));
    }
    p.drawPath(path);
}

}  // namespace

BrivoSidebarMac::BrivoSidebarMac(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    setObjectName(QStringLiteral("sidebar-mac"));
    setMouseTracking(true);
    poignee_ = new Poignee(this);
    cibleLargeur_ = int(SidebarMacEtat::instance().largeurOccupee());
    largeurAnim_ = new BrivoInterpolation(
        [this]() {
            const double v = largeurAnim_->value();
            setFixedWidth(int(std::lround(departLargeur_ + (cibleLargeur_ - departLargeur_) * v)));
        },
        this);
    connect(&SidebarMacEtat::instance(), &SidebarMacEtat::changed, this,
            &BrivoSidebarMac::rafraichir);
    connect(&AppSession::instance(), &AppSession::userChanged, this, &BrivoSidebarMac::rafraichir);
    rafraichir();
}

void BrivoSidebarMac::setCourant(int courant)
{
    o_.courant = courant;
    rafraichir();
}

void BrivoSidebarMac::setOnglets(std::vector<OngletSidebar> onglets)
{
    o_.onglets = std::move(onglets);
    rafraichir();
}

void BrivoSidebarMac::rafraichir()
{
    const SidebarMacEtat &etat = SidebarMacEtat::instance();
    // Opening and closing slide over 220 ms (at once under reduced motion); a drag follows
    // the pointer without delay.
    const int cible = int(etat.largeurOccupee());
    const bool bascule = (cible == 0) != (cibleLargeur_ == 0);
    cibleLargeur_ = cible;
    const int ms = BrivoMotion::of(kAnimationMs);
    if (bascule && ms > 0 && isVisible()) {
        departLargeur_ = width();
        largeurAnim_->start(ms, BrivoMotion::standardCurve());
    } else {
        largeurAnim_->stop();
        setFixedWidth(cible);
    }
    entrees_ = entreesSidebar(o_.onglets, o_.courant, AppSession::instance().user(),
                              o_.location ? o_.location() : QString(),
                              o_.moduleAffiche ? o_.moduleAffiche() : std::nullopt, etat.replis());
    poignee_->setGeometry(int(etat.largeur()) - 5, 0, 8, height());
    update();
}

bool BrivoSidebarMac::anime() const { return largeurAnim_->isRunning(); }

QRect BrivoSidebarMac::bandeListe() const
{
    const int bas = AppSession::instance().user() ? height() - 58 : height() - 8;
    return QRect(0, kDebutListe - 4, width(), std::max(0, bas - (kDebutListe - 4)));
}

void BrivoSidebarMac::defiler(int delta)
{
    // Content height: the last entry's bottom without the offset.
    const int fin =
        entrees_.empty() ? 0 : rectEntree(int(entrees_.size()) - 1).bottom() + defilement_ + 6;
    const int maximum = std::max(0, fin - bandeListe().bottom());
    const int avant = defilement_;
    defilement_ = std::clamp(defilement_ + delta, 0, maximum);
    if (defilement_ != avant)
        update();
}

void BrivoSidebarMac::wheelEvent(QWheelEvent *event)
{
    const int pixels =
        event->pixelDelta().y() != 0 ? event->pixelDelta().y() : event->angleDelta().y() / 3;
    defiler(-pixels);
    event->accept();
}

void BrivoSidebarMac::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    defiler(0);
}

QRect BrivoSidebarMac::rectEntree(int index) const
{
    int y = kDebutListe - defilement_;
    for (int i = 0; i < int(entrees_.size()); ++i) {
        const int h = entrees_[std::size_t(i)].titre ? kHautTitre : kHautEntree;
        if (entrees_[std::size_t(i)].titre && i > 0)
            y += 8;
        if (i == index)
            return QRect(16, y, int(SidebarMacEtat::instance().largeur()) - 32, h);
        y += h + 2;
    }
    return {};
}

void BrivoSidebarMac::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const double w = SidebarMacEtat::instance().largeur();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.bg.qcolor());
    const QRectF carte(8, 8, w - 8, height() - 16);
    QPainterPath forme;
    forme.addRoundedRect(carte, 14, 14);
    // Card shadow, surface and hairline.
    p.fillPath(forme.translated(0, 2), QColor(0, 0, 0, t.dark() ? 60 : 14));
    p.fillPath(forme, colorMix(t.surface, t.bg, t.dark() ? 40 : 70).qcolor());
    p.setPen(QPen(t.text.withAlpha(t.dark() ? 0.10 : 0.07).qcolor(), 0.6));
    p.drawPath(forme);

    BrivoType type(t);
    // Space header.
    const QRectF logo(20, 52, 28, 28);
    QPainterPath pl;
    pl.addRoundedRect(logo, 8, 8);
    p.fillPath(pl, t.brand.qcolor());
    const BrivoTextStyle nom = type.body(t.text, 0.95, 700);
    p.setFont(nom.font());
    p.setPen(t.onBrand.qcolor());
    p.drawText(logo, Qt::AlignCenter, QStringLiteral("B"));
    p.setPen(t.text.qcolor());
    p.drawText(QRectF(56, 50, w - 80, 18), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Brivo"));
    const BrivoTextStyle petit = type.body(t.text3, 0.78);
    p.setFont(petit.font());
    p.setPen(t.text3.qcolor());
    const auto &user = AppSession::instance().user();
    p.drawText(QRectF(56, 67, w - 80, 16), Qt::AlignVCenter | Qt::AlignLeft,
               user ? user->email.section(QLatin1Char('@'), 1) : QString());
    // Search look-alike.
    const QRectF recherche(16, 94, w - 32, 28);
    QPainterPath pr;
    pr.addRoundedRect(recherche, 8, 8);
    p.fillPath(pr, t.fill.qcolor());
    p.setPen(QPen(t.text3.qcolor(), 1.5));
    p.drawEllipse(QRectF(recherche.left() + 9, recherche.top() + 8, 10, 10));
    p.drawLine(QPointF(recherche.left() + 17.5, recherche.top() + 16.5),
               QPointF(recherche.left() + 21, recherche.top() + 20));
    const BrivoTextStyle corps = type.body(t.text3, 0.88);
    p.setFont(corps.font());
    p.drawText(recherche.adjusted(28, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Rechercher"));
    p.drawText(recherche.adjusted(28, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("⌘K"));

    p.save();
    p.setClipRect(bandeListe());
    for (int i = 0; i < int(entrees_.size()); ++i) {
        const EntreeSidebar &e = entrees_[std::size_t(i)];
        const QRectF r = rectEntree(i);
        if (e.titre) {
            const BrivoTextStyle s = type.body(t.text3, 0.78, 600);
            p.setFont(s.font());
            p.setPen(t.text3.qcolor());
            p.drawText(r.adjusted(4, 0, -20, 0), Qt::AlignVCenter | Qt::AlignLeft, e.libelle);
            if (e.replie || survol_ == i)
                chevron(p, QPointF(r.right() - 8, r.center().y()), 8, !e.replie, t.text3.qcolor());
            continue;
        }
        if (e.choisie || survol_ == i) {
            QPainterPath f;
            f.addRoundedRect(r, 7, 7);
            p.fillPath(f, e.choisie ? t.brand.withAlpha(t.dark() ? 0.24 : 0.13).qcolor()
                                    : t.fill.qcolor());
        }
        const QRectF tuile(r.left() + 6, r.center().y() - 9, 18, 18);
        const QString cle = BrivoTuile::cleDe(e.glyphe, e.iconPath);
        if (BrivoTuile::connue(cle))
            BrivoTuile::peindre(p, tuile, BrivoTuile::donnees(cle), t.dark(),
                                BrivoTuile::glyphe(cle, BrivoTuile::donnees(cle), QString()),
                                QString(), QString());
        else
            BrivoIcon::paint(p, tuile, e.glyphe, t.text2);
        const BrivoTextStyle s = type.body(t.text, 0.92, e.choisie ? 600 : 400);
        p.setFont(s.font());
        p.setPen(t.text.qcolor());
        const QString compteur = texteCompteur(e.compteur);
        p.drawText(r.adjusted(32, 0, compteur.isEmpty() ? -6 : -34, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, e.libelle);
        if (!compteur.isEmpty()) {
            const BrivoTextStyle c = BrivoType::tabulaire(type.body(t.text3, 0.8, 600));
            p.setFont(c.font());
            p.setPen(t.text3.qcolor());
            p.drawText(r.adjusted(0, 0, -8, 0), Qt::AlignVCenter | Qt::AlignRight, compteur);
        }
    }
    p.restore();
    // Profile entry at the bottom.
    if (user) {
        const QRectF profil(16, height() - 52, w - 32, 34);
        const QString nomComplet = [&] {
            QStringList parties;
            if (user->firstName && !user->firstName->isEmpty())
                parties << *user->firstName;
            if (user->lastName && !user->lastName->isEmpty())
                parties << *user->lastName;
            return parties.isEmpty() ? user->email : parties.join(QLatin1Char(' '));
        }();
        p.setPen(Qt::NoPen);
        p.setBrush(t.brandTint.qcolor());
        p.drawEllipse(QRectF(profil.left() + 4, profil.center().y() - 13, 26, 26));
        const BrivoTextStyle init = type.body(t.brandText, 0.8, 700);
        p.setFont(init.font());
        p.setPen(t.brandText.qcolor());
        p.drawText(QRectF(profil.left() + 4, profil.center().y() - 13, 26, 26), Qt::AlignCenter,
                   nomComplet.left(1).toUpper());
        const BrivoTextStyle n = type.body(t.text, 0.9, 500);
        p.setFont(n.font());
        p.setPen(t.text.qcolor());
        p.drawText(profil.adjusted(38, 0, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, nomComplet);
        BrivoIcon::paint(p, QRectF(profil.right() - 20, profil.center().y() - 8, 16, 16),
                         QStringLiteral("settings"), t.text3);
    }
}

void BrivoSidebarMac::mouseMoveEvent(QMouseEvent *event)
{
    int survol = -1;
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < int(entrees_.size()) && bandeListe().contains(pos); ++i)
        if (rectEntree(i).contains(pos))
            survol = i;
    if (survol != survol_) {
        survol_ = survol;
        update();
    }
}

void BrivoSidebarMac::leaveEvent(QEvent *)
{
    survol_ = -1;
    update();
}

void BrivoSidebarMac::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (QRect(16, 94, int(SidebarMacEtat::instance().largeur()) - 32, 28).contains(pos)) {
        if (o_.rechercher)
            o_.rechercher();
        return;
    }
    if (pos.y() > height() - 52 && AppSession::instance().user()) {
        if (o_.reglages)
            o_.reglages();
        return;
    }
    for (int i = 0; i < int(entrees_.size()) && bandeListe().contains(pos); ++i) {
        if (!rectEntree(i).contains(pos))
            continue;
        const EntreeSidebar e = entrees_[std::size_t(i)];
        if (e.titre)
            SidebarMacEtat::instance().basculerSection(e.libelle);
        else if (e.onglet >= 0 && o_.allerA)
            o_.allerA(e.onglet);
        else if (e.module && o_.ouvrirModule)
            o_.ouvrirModule(*e.module);
        return;
    }
}

BoutonSidebarMac::BoutonSidebarMac(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bouton-sidebar"));
    setFixedSize(30, 26);
    setCursor(Qt::PointingHandCursor);
    auto maj = [this]() {
        setToolTip(libelle() + QStringLiteral(" (⌃⌘S)"));
        setAccessibleName(libelle());
        update();
    };
    connect(&SidebarMacEtat::instance(), &SidebarMacEtat::changed, this, maj);
    maj();
}

QString BoutonSidebarMac::libelle() const
{
    return SidebarMacEtat::instance().ouverte() ? QStringLiteral("Masquer la barre latérale")
                                                : QStringLiteral("Afficher la barre latérale");
}

void BoutonSidebarMac::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.text2.qcolor(), 1.4));
    const QRectF r(6, 6, 18, 14);
    p.drawRoundedRect(r, 3, 3);
    p.drawLine(QPointF(12, 6), QPointF(12, 20));
}

void BoutonSidebarMac::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SidebarMacEtat::instance().basculer();
}

}  // namespace brivo::home
