#include "runner/pilule_ia.h"

#include <QBuffer>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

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

void peindreOrbe(QImage &cible, const QColor &couleur, double t, bool active, bool finie,
                 double battement)
{
    // The blobs are drawn at a quarter of the size and smoothly scaled up: that is the blur.
    const int cote = cible.width();
    const int petit = std::max(4, cote / 4);
    QImage flou(petit, petit, QImage::Format_ARGB32_Premultiplied);
    flou.fill(Qt::transparent);
    {
        QPainter p(&flou);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double w = petit, h = petit, r = std::min(w, h) / 2;
        const double vitesse = active ? 1.6 : finie ? 0.3 : 0.6;
        const double base = vitesse * t;
        const QColor couleurs[] = {couleur, kRose, kCyan, kViolet};
        const double echelle = finie ? 0.85 : 1 + 0.08 * battement;
        p.translate(w / 2, h / 2);
        p.scale(echelle, echelle);
        p.translate(-w / 2, -h / 2);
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
    cible.fill(Qt::transparent);
    QPainter p(&cible);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, cote, cote), flou);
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
      pilule_(pilule)
{
    setObjectName(QStringLiteral("pilule-ia"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(PiluleIA::kLargeur, PiluleIA::kHauteur);
    const double dpr = devicePixelRatioF();
    orbe_ = QImage(int(kOrbe * dpr), int(kOrbe * dpr), QImage::Format_ARGB32_Premultiplied);
    orbe_.setDevicePixelRatio(dpr);
    // At most 30 frames a second, none under reduced motion.
    animation_.setInterval(1000 / 30);
    connect(&animation_, &QTimer::timeout, this, [this]() { update(); });
    if (!qEnvironmentVariableIsSet("BRIVO_MOUVEMENT_REDUIT"))
        animation_.start();
    pulsation_.setDuration(350);
    pulsation_.setEasingCurve(QEasingCurve::OutCubic);
    pulsation_.setStartValue(1.0);
    pulsation_.setEndValue(0.0);
    connect(&pulsation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { battement_ = v.toDouble(); });
    connect(pilule_, &PiluleIA::modeleChange, this, [this]() { surModele(); });
    pulsationsVues_ = pilule_->pulsations();
    setAccessibleName(QStringLiteral("Poste IA : "));
}

void VuePilule::surModele()
{
    const std::vector<DemandePilule> &d = pilule_->demandes();
    setAccessibleName(QStringLiteral("Poste IA : ") + (d.empty() ? QString() : d.front().titre));
    if (pilule_->pulsations() != pulsationsVues_) {
        pulsationsVues_ = pilule_->pulsations();
        if (!d.empty() && d.front().phase == QLatin1String("generation") && animation_.isActive())
            pulsation_.start();
    }
    update();
}

void VuePilule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = capsule();
    QPainterPath forme;
    forme.addRoundedRect(c, c.height() / 2, c.height() / 2);
    p.fillPath(forme, Qt::black);
    const std::vector<DemandePilule> &d = pilule_->demandes();
    const DemandePilule *premiere = d.empty() ? nullptr : &d.front();
    const QRectF grand(c.left() + 12, c.center().y() - 19, 38, 38);
    avatar(p, grand, premiere);
    for (std::size_t i = 1; i < d.size() && i < 4; ++i) {
        p.setOpacity(0.85);
        avatar(p, QRectF(grand.right() - 8 + 12 * double(i - 1) + 10, grand.bottom() - 12, 18, 18),
               &d[i]);
        p.setOpacity(1);
    }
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
               QFontMetrics(ligne).elidedText(lignePilule(premiere, int(d.size()) - 1),
                                              Qt::ElideRight, int(zone.width())));
    const double t = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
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
