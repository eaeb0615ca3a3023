#include "runner/pilule_ia.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "core/services/clock.h"

#include <algorithm>
#include <cmath>

namespace brivo::runner {

namespace {
constexpr QSize kCapsule(400, 56);
constexpr int kOrbe = 40;
const QColor kRose(255, 45, 85);
const QColor kCyan(50, 173, 230);
const QColor kViolet(175, 82, 222);

QRect capsule() { return QRect(QPoint(10, 4), kCapsule); }

void avatar(QPainter &p, const QRectF &r, const DemandePilule *d)
{
    p.save();
    QPainterPath rond;
    rond.addEllipse(r);
    p.setClipPath(rond);
    QColor fond = d ? d->couleur : QColor(142, 142, 147);
    fond.setAlphaF(0.9f);
    p.fillPath(rond, fond);
    if (d && d->image) {
        const QImage img = d->image->scaled(r.size().toSize() * 2, Qt::KeepAspectRatioByExpanding,
                                            Qt::SmoothTransformation);
        p.drawImage(
            r, img,
            QRectF(QPointF((img.width() - r.width() * 2) / 2, (img.height() - r.height() * 2) / 2),
                   r.size() * 2));
    } else {
        QFont f = p.font();
        f.setPixelSize(std::max(1, int(r.width() * 0.44)));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, d ? d->initiale : QString());
    }
    p.restore();
    if (r.width() <= 24) {
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}
}  // namespace

std::optional<QColor> couleurHex(const QString &texte)
{
    QString t = texte;
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
        t.chop(1);
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (t.size() != 6 || !ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

QString dureePilule(qint64 n)
{
    if (n > 59)
        return QStringLiteral("%1 min %2 s").arg(n / 60).arg(n % 60);
    return QStringLiteral("%1 s").arg(n);
}

QString lignePilule(const DemandePilule *d, int attente)
{
    if (!d)
        return {};
    QString etape;
    if (d->phase == QLatin1String("generation"))
        etape = d->tokS > 0 ? QStringLiteral("%1 tokens/s").arg(std::lround(d->tokS))
                            : QStringLiteral("génère");
    else if (d->phase == QLatin1String("fini"))
        etape = QStringLiteral("terminé");
    else if (d->phase == QLatin1String("annulee"))
        etape = QStringLiteral("interrompu");
    else if (d->phase == QLatin1String("erreur"))
        etape = QStringLiteral("échec");
    else
        etape = QStringLiteral("lit la demande");
    QStringList parts{d->sousTitre, etape, dureePilule(d->secondes)};
    if (attente > 0)
        parts << QStringLiteral("+%1 en attente").arg(attente);
    return parts.join(QStringLiteral(" · "));
}

void flouter(QImage &image, double rayon)
{
    if (!(rayon > 0.3) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three boxes whose succession matches a Gaussian of that deviation.
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * rayon * rayon / n + 1);
    int bas = int(std::floor(ideal));
    if (bas % 2 == 0)
        --bas;
    const int m = int(
        std::lround((12 * rayon * rayon - n * bas * bas - 4 * n * bas - 3 * n) / (-4.0 * bas - 4)));
    const int w = image.width(), h = image.height();
    std::vector<quint32> tampon(std::size_t(std::max(w, h)));
    // One pass along a line of `longueur` pixels `pas` apart, zero beyond the ends; the mean
    // is taken with a fixed-point reciprocal rather than a division per channel.
    const auto passe = [&tampon](quint32 *ligne, int longueur, int pas, int r) {
        const std::uint32_t inverse = (1u << 16) / std::uint32_t(2 * r + 1);
        std::uint32_t somme[4] = {0, 0, 0, 0};
        for (int i = 0; i < longueur; ++i)
            tampon[std::size_t(i)] = ligne[std::ptrdiff_t(i) * pas];
        const auto ajouter = [&somme](quint32 px) {
            somme[0] += px & 0xFF;
            somme[1] += (px >> 8) & 0xFF;
            somme[2] += (px >> 16) & 0xFF;
            somme[3] += px >> 24;
        };
        const auto retirer = [&somme](quint32 px) {
            somme[0] -= px & 0xFF;
            somme[1] -= (px >> 8) & 0xFF;
            somme[2] -= (px >> 16) & 0xFF;
            somme[3] -= px >> 24;
        };
        for (int i = 0; i <= std::min(r, longueur - 1); ++i)
            ajouter(tampon[std::size_t(i)]);
        for (int i = 0; i < longueur; ++i) {
            quint32 px = 0;
            for (int c = 0; c < 4; ++c)
                px |= std::min<std::uint32_t>(255, (somme[c] * inverse + (1u << 15)) >> 16)
                      << (8 * c);
            ligne[std::ptrdiff_t(i) * pas] = px;
            if (const int entre = i + r + 1; entre < longueur)
                ajouter(tampon[std::size_t(entre)]);
            if (const int sort = i - r; sort >= 0)
                retirer(tampon[std::size_t(sort)]);
        }
    };
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    const int pasLigne = int(image.bytesPerLine() / 4);
    for (int k = 0; k < n; ++k) {
        const int r = ((k < m ? bas : bas + 2) - 1) / 2;
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            passe(bits + std::ptrdiff_t(y) * pasLigne, w, 1, r);
        for (int x = 0; x < w; ++x)
            passe(bits + x, h, pasLigne, r);
    }
}

void peindreOrbe(QImage &cible, const QColor &couleur, double t, bool active, bool finie,
                 double battement)
{
    // The blur leaves no detail finer than half its deviation: the blobs are drawn and blurred
    // at half the size, then smoothly scaled up.
    const int cote = cible.width();
    const int petit = std::max(8, cote / 2);
    QImage taches(petit, petit, QImage::Format_ARGB32_Premultiplied);
    taches.fill(Qt::transparent);
    const double w = petit, h = petit, r = std::min(w, h) / 2;
    {
        QPainter p(&taches);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double vitesse = active ? 1.6 : finie ? 0.3 : 0.6;
        const double base = vitesse * t;
        const QColor couleurs[] = {couleur, kRose, kCyan, kViolet};
        for (int i = 0; i < 4; ++i) {
            const double a = 1.7 * i + base * (0.23 * i + 0.7);
            const double d = r * (0.22 + 0.06 * std::sin(0.7 * a));
            const QPointF centre(w / 2 + d * std::cos(a), h / 2 + d * std::sin(1.3 * a));
            const double R = r * (0.5 + 0.12 * (i % 2)) * (1 + 0.25 * battement);
            QColor c = couleurs[i];
            c.setAlphaF(0.85f);
            p.setBrush(c);
            p.drawEllipse(centre, R, R);
        }
    }
    flouter(taches, 0.22 * r);
    // The whole orb is scaled about its centre.
    const double echelle = finie ? 0.85 : 1 + 0.08 * battement;
    cible.fill(Qt::transparent);
    QPainter p(&cible);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(cote / 2.0, cote / 2.0);
    p.scale(echelle, echelle);
    p.translate(-cote / 2.0, -cote / 2.0);
    p.drawImage(QRectF(0, 0, cote, cote), taches);
}

RessortAmorti::RessortAmorti(double reponse, double amortissement)
    : omega_(2 * M_PI / reponse), zeta_(amortissement)
{
}

void RessortAmorti::placer(double valeur)
{
    x_ = cible_ = valeur;
    v_ = 0;
}

bool RessortAmorti::auRepos() const { return std::abs(x_ - cible_) < 1e-4 && std::abs(v_) < 1e-3; }

void RessortAmorti::avancer(double t)
{
    if (!(t > 0))
        return;
    // The exact motion of x'' = -omega² (x - cible) - 2 zeta omega x' over t.
    const double y0 = x_ - cible_, w = omega_, z = zeta_;
    double y = 0, v = 0;
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        const double a = y0, b = (v_ + z * w * y0) / wd;
        const double e = std::exp(-z * w * t), c = std::cos(wd * t), s = std::sin(wd * t);
        y = e * (a * c + b * s);
        v = e * (-z * w * (a * c + b * s) + wd * (b * c - a * s));
    } else if (z == 1) {
        const double a = y0, b = v_ + w * y0, e = std::exp(-w * t);
        y = (a + b * t) * e;
        v = (b - w * (a + b * t)) * e;
    } else {
        const double q = std::sqrt(z * z - 1);
        const double r1 = -w * (z - q), r2 = -w * (z + q);
        const double c2 = (v_ - r1 * y0) / (r2 - r1), c1 = y0 - c2;
        y = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = r1 * c1 * std::exp(r1 * t) + r2 * c2 * std::exp(r2 * t);
    }
    x_ = cible_ + y;
    v_ = v;
}

PiluleIA &PiluleIA::partage()
{
    static PiluleIA *p = new PiluleIA;  // lives until the process ends
    return *p;
}

PiluleIA::PiluleIA()
{
    fondu_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fondu_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (panneau_)
            panneau_->setWindowOpacity(v.toDouble());
    });
}

PiluleIA::~PiluleIA() { delete panneau_.data(); }

void PiluleIA::appliquer(const ChannelMap &charge)
{
    if (const ChannelValue *imgs = charge.find(QStringLiteral("images")); imgs && imgs->isMap())
        for (const auto &[cle, octets] : imgs->toMap())
            if (octets.isBytes()) {
                QImage image;
                if (image.loadFromData(octets.toBytes()))
                    images_.insert(cle, image);
            }
    const ChannelValue *vis = charge.find(QStringLiteral("visible"));
    const bool visible = vis && vis->isBool() && vis->toBool();
    std::vector<DemandePilule> demandes;
    if (const ChannelValue *liste = charge.find(QStringLiteral("demandes"));
        liste && liste->isList())
        for (const ChannelValue &v : liste->toList()) {
            if (!v.isMap())
                continue;
            const ChannelMap &m = v.toMap();
            const auto texte = [&m](const char *cle) {
                const ChannelValue *x = m.find(QString::fromLatin1(cle));
                return (x && x->isString()) ? std::optional(x->toString()) : std::nullopt;
            };
            DemandePilule d;
            d.id = texte("id").value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
            d.titre = texte("titre").value_or(QString());
            d.sousTitre = texte("sousTitre").value_or(QString());
            d.initiale = texte("initiale").value_or(QString());
            if (const std::optional<QString> cle = texte("image"); cle && images_.contains(*cle))
                d.image = images_.value(*cle);
            if (const std::optional<QString> c = texte("couleur"))
                if (const std::optional<QColor> couleur = couleurHex(*c))
                    d.couleur = *couleur;
            d.phase = texte("phase").value_or(QStringLiteral("lecture"));
            if (const ChannelValue *x = m.find(QStringLiteral("tokS")); x && x->isNumber())
                d.tokS = x->toDouble();
            if (const ChannelValue *x = m.find(QStringLiteral("secondes")); x && x->isNumber())
                d.secondes = qint64(x->toDouble());
            demandes.push_back(std::move(d));
        }
    const ChannelValue *puls = charge.find(QStringLiteral("pulsations"));
    const qint64 pulsations = (puls && puls->isNumber()) ? qint64(puls->toDouble()) : 0;
    // After the channel has answered, in the order of the calls.
    QMetaObject::invokeMethod(
        this,
        [this, demandes = std::move(demandes), pulsations, visible]() {
            demandes_ = demandes;
            pulsations_ = pulsations;
            emit modeleChange();
            visible ? montrer() : cacher();
        },
        Qt::QueuedConnection);
}

void PiluleIA::montrer()
{
    if (!panneau_) {
        panneau_ = new VuePilule(this);
        connect(panneau_, &VuePilule::clic, this, [this]() {
            if (canal_)
                canal_->notify(QStringLiteral("piluleClic"), ChannelValue());
        });
        if (QGuiApplication *app = qGuiApp)
            for (QScreen *s : app->screens())
                connect(s, &QScreen::geometryChanged, this, [this]() { placer(); });
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this]() { placer(); });
    }
    placer();
    if (panneau_->isVisible() && fondu_.endValue().toDouble() > 0.5)
        return;
    fondu_.stop();
    panneau_->setWindowOpacity(0);
    panneau_->show();
    fondu_.setDuration(250);
    fondu_.setStartValue(0.0);
    fondu_.setEndValue(1.0);
    fondu_.start();
}

void PiluleIA::cacher()
{
    if (!panneau_ || !panneau_->isVisible())
        return;
    fondu_.stop();
    fondu_.setDuration(350);
    fondu_.setStartValue(panneau_->windowOpacity());
    fondu_.setEndValue(0.0);
    disconnect(&fondu_, &QVariantAnimation::finished, this, nullptr);
    connect(&fondu_, &QVariantAnimation::finished, this, [this]() {
        if (panneau_ && fondu_.endValue().toDouble() < 0.5)
            panneau_->hide();
    });
    fondu_.start();
}

void PiluleIA::placer()
{
    const QList<QScreen *> ecrans = QGuiApplication::screens();
    if (!panneau_ || ecrans.isEmpty())
        return;
    const QScreen *ecran = ecrans.first();
    const QRect plein = ecran->geometry();
    panneau_->setGeometry(plein.center().x() - kLargeur / 2, ecran->availableGeometry().top() + 2,
                          kLargeur, kHauteur);
}

ChannelMap PiluleIA::etat() const
{
    if (!panneau_)
        return ChannelMap{{QStringLiteral("visible"), false}};
    const QList<QScreen *> ecrans = QGuiApplication::screens();
    const QRect plein = ecrans.isEmpty() ? QRect() : ecrans.first()->geometry();
    const QRect f = panneau_->geometry();
    return ChannelMap{
        {QStringLiteral("visible"), panneau_->isVisible() && panneau_->windowOpacity() > 0.01},
        {QStringLiteral("x"), double(f.x())},
        {QStringLiteral("y"), double(f.y())},
        {QStringLiteral("w"), double(f.width())},
        {QStringLiteral("h"), double(f.height())},
        {QStringLiteral("ecranW"), double(plein.width())},
        {QStringLiteral("ecranH"), double(plein.height())},
        // Captures cannot be refused to an X11 window.
        {QStringLiteral("partage"), QStringLiteral("autorise")},
        {QStringLiteral("niveau"), kNiveau}};
}

std::optional<QByteArray> PiluleIA::image() const
{
    if (!panneau_)
        return std::nullopt;
    QByteArray png;
    QBuffer b(&png);
    if (!b.open(QIODevice::WriteOnly) || !panneau_->grab().save(&b, "PNG"))
        return std::nullopt;
    return png;
}

VuePilule::VuePilule(PiluleIA *pilule)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint),
      pilule_(pilule),
      horloge_(&Clock::instance())
{
    setObjectName(QStringLiteral("pilule-ia"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(PiluleIA::kLargeur, PiluleIA::kHauteur);
    const double dpr = devicePixelRatioF();
    orbe_ = QImage(int(kOrbe * dpr), int(kOrbe * dpr), QImage::Format_ARGB32_Premultiplied);
    orbe_.setDevicePixelRatio(dpr);
    mouvementReduit_ = qEnvironmentVariableIsSet("BRIVO_MOUVEMENT_REDUIT");
    derniere_ = horloge_->elapsedMs();
    // At most 30 frames a second, none under reduced motion: the orb then stands still.
    if (!mouvementReduit_)
        minuterie_ = horloge_->schedule(
            kImageMs, [this]() { image(); }, kImageMs);
    connect(pilule_, &PiluleIA::modeleChange, this, [this]() { surModele(); });
    affichees_ = pilule_->demandes();
    ressort_.placer(1);
    pulsationsVues_ = pilule_->pulsations();
    setAccessibleName(QStringLiteral("Poste IA : "));
}

VuePilule::~VuePilule()
{
    if (minuterie_)
        horloge_->cancel(minuterie_);
}

bool VuePilule::anime() const { return minuterie_ && horloge_->isPending(minuterie_); }

void VuePilule::image()
{
    const std::int64_t maintenant = horloge_->elapsedMs();
    // A long gap (the pill was hidden, the process stopped) counts as a quarter second.
    ressort_.avancer(std::clamp(double(maintenant - derniere_) / 1000.0, 0.0, 0.25));
    derniere_ = maintenant;
    if (debutPulsation_) {
        const double p = double(maintenant - *debutPulsation_) / double(kPulsationMs);
        battement_ = p >= 1 ? 0 : std::pow(1 - p, 3);  // back to 0, easing out
        if (p >= 1)
            debutPulsation_.reset();
    }
    if (isVisible())
        update();
}

void VuePilule::surModele()
{
    const std::vector<DemandePilule> &d = pilule_->demandes();
    setAccessibleName(QStringLiteral("Poste IA : ") + (d.empty() ? QString() : d.front().titre));
    // Only a change that the requests' equality sees moves on the spring; a new colour,
    // initial or subtitle alone is drawn at once.
    if (d != affichees_) {
        avant_ = affichees_;
        ressort_.placer(mouvementReduit_ ? 1 : 0);
        ressort_.viser(1);
    }
    affichees_ = d;
    if (pilule_->pulsations() != pulsationsVues_) {
        pulsationsVues_ = pilule_->pulsations();
        if (!d.empty() && d.front().phase == QLatin1String("generation") && !mouvementReduit_) {
            debutPulsation_ = horloge_->elapsedMs();
            battement_ = 1;
        }
    }
    update();
}

namespace {
// The first request in full: its avatar, its title and status line.
void premierPlan(QPainter &p, const QRectF &c, const QRectF &grand, const DemandePilule *premiere,
                 int attente)
{
    avatar(p, grand, premiere);
    const double xTexte = grand.right() + 12;
    const QRectF zone(xTexte, c.top() + 9, c.right() - 12 - kOrbe - 12 - xTexte, 38);
    QFont titre = p.font();
    titre.setPixelSize(13);
    titre.setWeight(QFont::DemiBold);
    p.setFont(titre);
    p.setPen(Qt::white);
    p.drawText(QRectF(zone.left(), zone.top(), zone.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titre).elidedText(premiere ? premiere->titre : QString(),
                                              Qt::ElideRight, int(zone.width())));
    QFont ligne = p.font();
    ligne.setPixelSize(11);
    ligne.setWeight(QFont::Normal);
    p.setFont(ligne);
    QColor gris(Qt::white);
    gris.setAlphaF(0.68f);
    p.setPen(gris);
    p.drawText(QRectF(zone.left(), zone.top() + 20, zone.width(), 16),
               Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(ligne).elidedText(lignePilule(premiere, attente), Qt::ElideRight,
                                              int(zone.width())));
}

// The left edge of the i-th of n small avatars: their row ends 10 points right of the large
// avatar's bottom-right corner, each 6 points over the one before.
double xPetit(const QRectF &grand, std::size_t i, std::size_t n)
{
    const double largeur = 18 + 12 * double(n - 1);
    return grand.right() + 10 - largeur + 12 * double(i);
}
}  // namespace

void VuePilule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = capsule();
    QPainterPath forme;
    forme.addRoundedRect(c, c.height() / 2, c.height() / 2);
    p.fillPath(forme, Qt::black);
    const double avance = ressort_.valeur();
    const double fondu = std::clamp(avance, 0.0, 1.0);
    const DemandePilule *premiere = affichees_.empty() ? nullptr : &affichees_.front();
    const DemandePilule *ancienne = avant_.empty() ? nullptr : &avant_.front();
    const QRectF grand(c.left() + 12, c.center().y() - 19, 38, 38);
    const bool meme = (!premiere && !ancienne) || (premiere && ancienne && *premiere == *ancienne);
    if (!meme && fondu < 1) {
        p.setOpacity(1 - fondu);
        premierPlan(p, c, grand, ancienne, int(avant_.size()) - 1);
    }
    p.setOpacity(meme ? 1 : fondu);
    premierPlan(p, c, grand, premiere, int(affichees_.size()) - 1);
    // The small avatars move from their former place to the new one; those that arrive or
    // leave fade.
    const std::size_t n = std::min<std::size_t>(affichees_.size(), 4);
    const std::size_t nAvant = std::min<std::size_t>(avant_.size(), 4);
    const auto rang = [](const std::vector<DemandePilule> &l, std::size_t fin,
                         const QString &id) -> std::optional<std::size_t> {
        for (std::size_t i = 1; i < fin; ++i)
            if (l[i].id == id)
                return i - 1;
        return std::nullopt;
    };
    const double yPetit = grand.bottom() - 12;
    if (fondu < 1)
        for (std::size_t i = 1; i < nAvant; ++i)
            if (!rang(affichees_, n, avant_[i].id)) {
                p.setOpacity(0.85 * (1 - fondu));
                avatar(p, QRectF(xPetit(grand, i - 1, nAvant - 1), yPetit, 18, 18), &avant_[i]);
            }
    for (std::size_t i = 1; i < n; ++i) {
        const double cible = xPetit(grand, i - 1, n - 1);
        const std::optional<std::size_t> avant = rang(avant_, nAvant, affichees_[i].id);
        const double x = avant ? xPetit(grand, *avant, nAvant - 1)
                                     + (cible - xPetit(grand, *avant, nAvant - 1)) * avance
                               : cible;
        p.setOpacity(0.85 * (avant || fondu >= 1 ? 1 : fondu));
        avatar(p, QRectF(x, yPetit, 18, 18), &affichees_[i]);
    }
    p.setOpacity(1);
    const double t = double(horloge_->now().toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
    peindreOrbe(orbe_, premiere ? premiere->couleur : kViolet, t,
                premiere && premiere->phase == QLatin1String("generation"),
                premiere && premiere->phase == QLatin1String("fini"), battement_);
    p.drawImage(QRectF(c.right() - 12 - kOrbe, c.center().y() - kOrbe / 2.0, kOrbe, kOrbe), orbe_);
    QColor bord(Qt::white);
    bord.setAlphaF(0.08f);
    p.setPen(QPen(bord, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(c.adjusted(0.5, 0.5, -0.5, -0.5), c.height() / 2, c.height() / 2);
}

void VuePilule::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && capsule().contains(event->position().toPoint()))
        emit clic();
}

}  // namespace brivo::runner
