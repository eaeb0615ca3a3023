#include "features/dashboard/blocs_accueil.h"

#include "core/erreurs/launch.h"
#include "core/services/clock.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_tuile.h"
#include "design/kit/image_distante.h"
#include "design/theme/brivo_color.h"
#include "design/theme/brivo_type.h"
#include "features/dashboard/courbes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace brivo::dashboard {

namespace {

BrivoTokens tokens() { return BrivoTokens::of(nullptr); }

BrivoTextLabel *label(const QString &texte, const BrivoTextStyle &style, int lignes = 1)
{
    auto *l = new BrivoTextLabel(texte, style, lignes);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

BrivoTextStyle corps(std::optional<BrivoColor> c, double f = 1.0, int poids = 400)
{
    return BrivoType(tokens()).body(c, f, poids);
}

// A filled dot of a colour.
class Point final : public QWidget {
public:
    Point(std::function<BrivoColor(const BrivoTokens &)> couleur, int diametre)
        : couleur_(std::move(couleur)), d_(diametre)
    {
        setFixedSize(d_, d_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(couleur_(BrivoTokens::of(this)).qcolor());
        p.drawEllipse(QRectF(0, 0, d_, d_));
    }

private:
    std::function<BrivoColor(const BrivoTokens &)> couleur_;
    int d_;
};

// A chevron pointing right or down, in the tertiary colour.
class Chevron final : public QWidget {
public:
    explicit Chevron(int taille, bool bas = false) : bas_(bas) { setFixedSize(taille, taille); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(BrivoTokens::of(this).text3.qcolor(), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        const double s = width();
        QPainterPath path;
        if (bas_) {
            path.moveTo(s * 0.28, s * 0.4);
            path.lineTo(s * 0.5, s * 0.62);
            path.lineTo(s * 0.72, s * 0.4);
        } else {
            path.moveTo(s * 0.4, s * 0.28);
            path.lineTo(s * 0.62, s * 0.5);
            path.lineTo(s * 0.4, s * 0.72);
        }
        p.drawPath(path);
    }

private:
    bool bas_;
};

// A rounded square emblem with a logo or an initial.
class Embleme final : public QWidget {
public:
    // With a logo address, the logo fitted inside instead of the initial (nothing while it
    // loads or when it fails); `surSurface`: the logo square is filled with the surface colour.
    Embleme(QString nom, QString couleur, int taille, double rayon, double mix, double police,
            QString logo = {}, bool surSurface = false)
        : nom_(std::move(nom)),
          couleur_(std::move(couleur)),
          logo_(std::move(logo)),
          rayon_(rayon),
          mix_(mix),
          police_(police),
          surSurface_(surSurface)
    {
        setFixedSize(taille, taille);
        if (!logo_.isEmpty())
            image_.demander(this, logo_);
    }
    [[nodiscard]] bool logoCharge() const { return image_.chargee(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoColor c = _couleur(t, couleur_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath forme;
        forme.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayon_, rayon_);
        const bool logo = !logo_.isEmpty();
        p.fillPath(forme,
                   logo && surSurface_ ? QColor(t.surface) : colorMix(c, t.surface, mix_).qcolor());
        if (logo) {
            if (image_.chargee()) {
                p.save();
                p.setClipPath(forme);
                const QSizeF taille =
                    QSizeF(image_.image().size()).scaled(rect().size(), Qt::KeepAspectRatio);
                const QRectF cible(
                    QPointF((width() - taille.width()) / 2, (height() - taille.height()) / 2),
                    taille);
                p.drawImage(cible, image_.image());
                p.restore();
            }
        } else {
            const QString lettre = BrivoAvatar::premiereLettre(nom_);
            const BrivoTextStyle s = BrivoType(t).body(colorMix(c, t.text, 58), police_, 700);
            p.setFont(s.font());
            p.setPen(s.color.qcolor());
            p.drawText(rect(), Qt::AlignCenter, lettre.isEmpty() ? QStringLiteral("?") : lettre);
        }
        p.setPen(QPen(colorMix(c, t.line, 35).qcolor(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(forme);
    }

private:
    QString nom_, couleur_, logo_;
    double rayon_, mix_, police_;
    bool surSurface_;
    ImageDistante image_;
};

QWidget *glyphe(const GlypheModule &g, int taille)
{
    if (g.chemin.isEmpty() && !BrivoTuile::connue(g.module)) {
        auto *w = new QWidget;
        w->setFixedSize(taille, taille);
        return w;
    }
    auto *t = new BrivoTuile(BrivoTuile::cleDe(g.module, g.chemin), taille);
    t->setFixedSize(taille, taille);
    return t;
}

QWidget *rangee(std::initializer_list<QWidget *> enfants, int espace = 8, bool haut = false)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(espace);
    for (QWidget *e : enfants) {
        if (e)
            row->addWidget(e, 0, haut ? Qt::AlignTop : Qt::AlignVCenter);
        else
            row->addStretch(1);
    }
    return w;
}

QWidget *colonne(std::initializer_list<QWidget *> enfants, int espace = 2)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(espace);
    for (QWidget *e : enfants)
        if (e)
            col->addWidget(e);
    return w;
}

QWidget *pressable(QWidget *contenu, std::function<void()> action, const QString &libelle)
{
    if (!action) {
        contenu->setAccessibleName(libelle);
        return contenu;
    }
    return new BrivoPressable(contenu, {std::move(action), {}, 0.98, libelle, 12});
}

QWidget *section(const QString &titre, QWidget *entete, std::vector<QWidget *> lignes)
{
    BrivoListSection::Options o;
    o.title = titre;
    o.header = entete;
    o.rows = std::move(lignes);
    o.padding = QMargins(0, 0, 0, 0);
    return new BrivoListSection(std::move(o));
}

QString pluriel(std::int64_t n, const QString &un, const QString &plusieurs)
{
    return QString::number(n) + QLatin1Char(' ') + (n >= 2 ? plusieurs : un);
}

// The sheet of the points to watch; a chosen row closes it and calls the action.
QCoro::Task<void> feuillePoints(QPointer<QWidget> contexte, std::vector<PointASurveiller> points,
                                std::function<void(const PointASurveiller &)> action)
{
    BrivoSheetOptions o;
    o.title = QStringLiteral("Points à surveiller");
    // Named before the wait: g++ 12 destroys a temporary of a co_await expression twice.
    std::function<QWidget *(BrivoSheet &)> construire = [points](BrivoSheet &feuille) -> QWidget * {
        const BrivoTokens t = tokens();
        auto *liste = new QWidget;
        auto *col = new QVBoxLayout(liste);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        QPointer<BrivoSheet> f(&feuille);
        for (int i = 0; i < int(points.size()); ++i) {
            const PointASurveiller &pt = points[std::size_t(i)];
            const NiveauSignal n = pt.niveau;
            auto *row = rangee(
                {new Point([n](const BrivoTokens &k) { return _pointNiveau(k, n); }, 8),
                 label(_majuscule(pt.texte), corps(t.text, 0.95), 2), nullptr, new Chevron(16)},
                10);
            row->setContentsMargins(4, 10, 4, 10);
            liste->layout()->addWidget(pressable(
                row,
                [f, i]() {
                    if (f)
                        f->close(i);
                },
                pt.texte + QStringLiteral(", ")
                    + (n == NiveauSignal::alerte ? QStringLiteral("à traiter")
                                                 : QStringLiteral("à surveiller"))));
        }
        return liste;
    };
    QCoro::Task<QVariant> feuille = showBrivoSheet(contexte, construire, o);
    const QVariant choix = co_await std::move(feuille);
    bool ok = false;
    const int i = choix.toInt(&ok);
    if (ok && i >= 0 && i < int(points.size()) && action)
        action(points[std::size_t(i)]);
}

}  // namespace

BrivoColor _pointNiveau(const BrivoTokens &t, NiveauSignal n)
{
    switch (n) {
    case NiveauSignal::alerte: return t.danger;
    case NiveauSignal::surveiller: return t.warning;
    case NiveauSignal::aucun: break;
    }
    return t.success;
}

BrivoColor _encreNiveau(const BrivoTokens &t, NiveauSignal n)
{
    switch (n) {
    case NiveauSignal::alerte: return colorMix(t.danger, t.text, 58);
    case NiveauSignal::surveiller: return colorMix(t.warning, t.text, 58);
    case NiveauSignal::aucun: break;
    }
    return t.text3;
}

BrivoColor _couleur(const BrivoTokens &t, const QString &hex, std::optional<BrivoColor> repli)
{
    if (const auto c = parseHex(hex))
        return *c;
    return repli.value_or(t.brand);
}

QString _majuscule(const QString &texte)
{
    if (texte.isEmpty())
        return texte;
    return texte.left(1).toUpper() + texte.mid(1);
}

QString libelleEnLigne(int n)
{
    return QString::number(n) + QStringLiteral(" collègue") + (n >= 2 ? QStringLiteral("s") : "")
           + QStringLiteral(" en ligne");
}

int colonnesIndicateurs(double largeur) { return largeur >= 700 ? 4 : 2; }

int colonnesProjets(double largeur) { return std::clamp(int(std::floor(largeur / 270)), 1, 4); }

QStringList etiquettesEcrites(const QStringList &etiquettes, double largeur)
{
    if (largeur >= 420)
        return etiquettes;
    QStringList out;
    for (qsizetype i = 0; i < etiquettes.size(); ++i)
        out.append(i % 2 == 0 ? etiquettes[i] : QString());
    return out;
}

GrilleAccueil::GrilleAccueil(std::vector<QWidget *> enfants, std::function<int(double)> colonnes,
                             QWidget *parent)
    : QWidget(parent), enfants_(std::move(enfants)), colonnes_(std::move(colonnes))
{
    for (QWidget *e : enfants_)
        e->setParent(this);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

int GrilleAccueil::placer(int largeur, bool appliquer) const
{
    const int n = std::max(1, colonnes_(largeur));
    const double tuile = (largeur - 10.0 * (n - 1)) / n;
    int y = 0;
    for (std::size_t i = 0; i < enfants_.size(); i += std::size_t(n)) {
        int haut = 0;
        for (std::size_t j = i; j < std::min(enfants_.size(), i + std::size_t(n)); ++j) {
            QWidget *e = enfants_[j];
            const int h =
                e->hasHeightForWidth() ? e->heightForWidth(int(tuile)) : e->sizeHint().height();
            haut = std::max(haut, h);
        }
        if (appliquer)
            for (std::size_t j = i; j < std::min(enfants_.size(), i + std::size_t(n)); ++j)
                enfants_[j]->setGeometry(int(std::round((j - i) * (tuile + 10))), y, int(tuile),
                                         haut);
        y += haut + 10;
    }
    return std::max(0, y - 10);
}

int GrilleAccueil::heightForWidth(int largeur) const { return placer(largeur, false); }

QSize GrilleAccueil::sizeHint() const { return {600, placer(600, false)}; }

void GrilleAccueil::resizeEvent(QResizeEvent *event)
{
    placer(event->size().width(), true);
    QWidget::resizeEvent(event);
}

CourbesVue::CourbesVue(GraphiqueAccueil graphique, QWidget *parent)
    : QWidget(parent), graphique_(std::move(graphique))
{
    setFixedHeight(150);
    setAccessibleName(graphique_.titre + QStringLiteral(", ") + graphique_.periode
                      + QStringLiteral(" : ") + graphique_.resume);
}

void CourbesVue::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    peindreCourbes(
        p, width(), height(), graphique_,
        {couleursSeries(int(graphique_.series.size()), t.brand, t.success), t.line, t.surface});
}

QWidget *EnteteAccueilVue(const EnteteAccueil &e, const QString &prenom,
                          const QList<QVariantMap> &enLigne, ActionsEntete actions)
{
    const BrivoTokens t = tokens();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("entete-accueil"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    QStringList ligne;
    if (!e.date.isEmpty())
        ligne << e.date;
    if (e.meteo)
        ligne << e.meteo->texte();
    if (!ligne.isEmpty())
        col->addWidget(label(ligne.join(QStringLiteral(" · ")), corps(t.text3, 0.85)));

    QWidget *embleme = nullptr;
    if (e.projet && e.projet->embleme() != EmblemeAccueil::aucun)
        embleme = new Embleme(
            e.projet->nom, e.projet->couleur, 38, 14, 14, 1.05,
            e.projet->embleme() == EmblemeAccueil::logo ? e.projet->logoUrl : QString(), true);
    auto *salut = label(QStringLiteral("Bonjour, ") + prenom + QStringLiteral("."),
                        BrivoType(t).display(1.85, t.text, 700), 2);
    salut->setObjectName(QStringLiteral("salut"));
    salut->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(embleme ? rangee({embleme, salut, nullptr}, 10) : salut);

    // Day row: the sentence, or the pill of points; the avatars at its end.
    QWidget *gauche = nullptr;
    if (e.phrase.texte.isEmpty()) {
        auto *pill = new QWidget;
        pill->setObjectName(QStringLiteral("pastille-points"));
        auto *row = new QHBoxLayout(pill);
        row->setContentsMargins(10, 5, 10, 5);
        row->setSpacing(7);
        const NiveauSignal niveau = e.resumeNiveau;
        row->addWidget(
            new Point([niveau](const BrivoTokens &k) { return _pointNiveau(k, niveau); }, 7));
        row->addWidget(label(e.resumeTexte, corps(t.text, 0.85, 600)));
        if (!e.points.empty())
            row->addWidget(new Chevron(14, true));
        pill->setAutoFillBackground(false);
        pill->setProperty("surface", true);
        if (!e.points.empty()) {
            auto points = e.points;
            auto action = actions.point;
            QPointer<QWidget> contexte(pill);
            gauche = pressable(
                pill,
                [points, action, contexte]() {
                    if (contexte)
                        launch(contexte, feuillePoints(contexte, points, action));
                },
                e.resumeTexte);
        } else {
            gauche = pill;
        }
    } else {
        gauche = label(e.phrase.texte, BrivoType(t).body(t.text2, 1.0, 400, 1.35), 3);
    }
    QWidget *avatars = nullptr;
    if (!enLigne.isEmpty()) {
        auto *pile = new QWidget;
        pile->setObjectName(QStringLiteral("avatars"));
        const int montres = int(std::min<qsizetype>(4, enLigne.size()));
        const int cercles = montres + (enLigne.size() > 4 ? 1 : 0);
        pile->setFixedSize(32 + (cercles - 1) * 24 + 4, 36);
        for (int i = 0; i < montres; ++i) {
            const QVariantMap &c = enLigne[i];
            const QString nom = c.value(QStringLiteral("name")).toString();
            auto *a = new BrivoAvatar({nom.isEmpty() ? QStringLiteral("?") : nom,
                                       c.value(QStringLiteral("photo_absolue")).toString(), 32},
                                      pile);
            a->setAccessibleName((nom.isEmpty() ? QStringLiteral("Collègue") : nom)
                                 + QStringLiteral(", en ligne"));
            a->setGeometry(2 + i * 24, 2, 32, 32);
        }
        if (enLigne.size() > 4) {
            auto *plus = label(QStringLiteral("+") + QString::number(enLigne.size() - 4),
                               corps(t.text2, 0.72, 700));
            plus->setParent(pile);
            plus->setAlignment(Qt::AlignCenter);
            plus->setGeometry(2 + 4 * 24, 2, 32, 32);
        }
        pile->setAccessibleName(libelleEnLigne(int(enLigne.size())));
        avatars = pile;
    }
    auto *jour = new QWidget;
    auto *row = new QHBoxLayout(jour);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(gauche, e.phrase.texte.isEmpty() ? 0 : 1, Qt::AlignTop);
    if (e.phrase.texte.isEmpty())
        row->addStretch(1);
    if (avatars)
        row->addWidget(avatars, 0, Qt::AlignTop);
    col->addWidget(jour);

    if (!e.phrase.resumeIa.isEmpty()) {
        auto *resume = label(e.phrase.resumeIa, corps(t.text3, 0.85), 3);
        std::function<void()> action;
        if (e.phrase.sessionId && actions.resume)
            action = [s = *e.phrase.sessionId, a = actions.resume]() { a(s); };
        col->addWidget(pressable(resume, action,
                                 QStringLiteral("Lire ton résumé du jour : ") + e.phrase.resumeIa));
    }
    return w;
}

QWidget *JourAccueilVue(const JourAccueil &jour, std::function<void(const LigneJour &)> entree,
                        std::function<void()> calendrier)
{
    const BrivoTokens t = tokens();
    auto *bouton = new BrivoButton(
        {QStringLiteral("Calendrier"), BrivoButtonVariant::Ghost, BrivoButtonSize::Sm},
        std::move(calendrier));
    std::vector<QWidget *> lignes;
    if (jour.items.empty()) {
        auto *vide = label(jour.vide, corps(t.text3, 0.9), 3);
        vide->setContentsMargins(14, 12, 14, 12);
        lignes.push_back(vide);
    }
    for (const LigneJour &l : jour.items) {
        BrivoTextStyle heure = BrivoType::tabulaire(
            l.retard ? corps(colorMix(t.danger, t.text, 62), 0.8, 700) : corps(t.text, 0.92, 700));
        auto *h = label(l.heure, heure);
        h->setFixedWidth(78);
        const QString hex = l.couleur;
        auto *point = new Point([hex](const BrivoTokens &k) { return _couleur(k, hex); }, 8);
        auto *titre = label(l.titre, corps(t.text, 1.0, 600), 2);
        QWidget *textes =
            colonne({titre, l.detail.isEmpty() ? nullptr : label(l.detail, corps(t.text3, 0.82))});
        auto *row = new QWidget;
        auto *hl = new QHBoxLayout(row);
        hl->setContentsMargins(14, 8, 14, 8);
        hl->setSpacing(10);
        hl->addWidget(h);
        hl->addWidget(point);
        hl->addWidget(textes, 1);
        if (l.enCours)
            hl->addWidget(new BrivoBadge(QStringLiteral("En cours"), BrivoTone::Success));
        row->setMinimumHeight(52);
        lignes.push_back(
            pressable(row, entree ? std::function<void()>([entree, l]() { entree(l); }) : nullptr,
                      l.heure + QStringLiteral(", ") + l.titre));
    }
    QWidget *s = section(jour.titre, bouton, std::move(lignes));
    s->setObjectName(QStringLiteral("bloc-aujourdhui"));
    return s;
}

QWidget *DemarrageAccueilVue(const DemarrageAccueil &d, std::function<void()> ouvrir)
{
    const BrivoTokens t = tokens();
    const QString compte =
        QString::number(d.faites) + QStringLiteral(" sur ") + QString::number(d.total);
    class Barre final : public QWidget {
    public:
        explicit Barre(double v) : v_(std::clamp(v, 0.0, 1.0)) { setFixedHeight(6); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const BrivoTokens k = BrivoTokens::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(k.fill.qcolor());
            p.drawRoundedRect(QRectF(rect()), 3, 3);
            p.setBrush(k.brand.qcolor());
            p.drawRoundedRect(QRectF(0, 0, width() * v_, height()), 3, 3);
        }

    private:
        double v_;
    };
    auto *contenu = new QWidget;
    auto *row = new QHBoxLayout(contenu);
    row->setContentsMargins(14, 12, 14, 12);
    auto *col = new QVBoxLayout;
    col->setSpacing(6);
    col->addWidget(new Barre(double(d.pourcentage) / 100.0));
    QString libelle = QStringLiteral("Bien démarrer, ") + compte;
    if (d.prochaine) {
        col->addWidget(label(d.prochaine->titre, corps(t.text, 0.96, 700), 2));
        if (!d.prochaine->pourquoi.isEmpty())
            col->addWidget(label(d.prochaine->pourquoi, corps(t.text3, 0.86), 2));
        libelle += QStringLiteral(", prochaine étape : ") + d.prochaine->titre;
    }
    row->addLayout(col, 1);
    row->addWidget(new Chevron(18));
    return section(QStringLiteral("Bien démarrer"), label(compte, corps(t.text3, 0.84, 600)),
                   {pressable(contenu, std::move(ouvrir), libelle)});
}

QWidget *AnnonceAccueilVue(const AnnonceAccueil &a, std::function<void()> ouvrir)
{
    const BrivoTokens t = tokens();
    QString ligne = a.texte;
    if (!a.auteur.isEmpty())
        ligne += QStringLiteral(" — ") + a.auteur;
    class Cloche final : public QWidget {
    public:
        Cloche() { setFixedSize(32, 32); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const BrivoTokens k = BrivoTokens::of(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath f;
            f.addRoundedRect(QRectF(rect()), 14, 14);
            p.fillPath(f, k.brandTint.qcolor());
            BrivoIcon::paint(p, QRectF(8, 8, 16, 16), QStringLiteral("notifications"), k.brand);
        }
    };
    QWidget *corpsCarte = rangee(
        {new Cloche,
         colonne({label(a.titre, corps(t.text, 0.9, 700)), label(ligne, corps(t.text2, 0.82), 2)}),
         nullptr},
        12, true);
    BrivoCard::Options o;
    o.child = corpsCarte;
    o.onTap = std::move(ouvrir);
    o.selected = true;
    auto *c = new BrivoCard(std::move(o));
    c->setObjectName(QStringLiteral("bloc-annonce"));
    return c;
}

namespace {

QWidget *carteGeneral(const CarteGeneral &c, std::function<void(const QString &)> ouvrir)
{
    const BrivoTokens t = tokens();
    QString activite;
    if (!c.dernier) {
        activite = QStringLiteral("Aucun message pour l’instant : lance la discussion.");
    } else {
        activite = c.dernier->moi ? QStringLiteral("Tu as écrit")
                                  : (c.dernier->auteur.isEmpty() ? QStringLiteral("Quelqu’un")
                                                                 : c.dernier->auteur)
                                        + QStringLiteral(" a écrit");
        if (c.dernier->quand) {
            const QDateTime quand = QDateTime::fromString(*c.dernier->quand, Qt::ISODate);
            if (quand.isValid()) {
                const qint64 min = quand.secsTo(Clock::instance().now()) / 60;
                activite += QStringLiteral(" · ")
                            + (min < 1    ? QStringLiteral("à l’instant")
                               : min < 60 ? QStringLiteral("il y a %1 min").arg(min)
                                          : QStringLiteral("il y a %1 h").arg(min / 60));
            }
        }
    }
    const QString membres = pluriel(c.membres, QStringLiteral("membre"), QStringLiteral("membres"));
    QString badge;
    if (c.nonLus >= 1)
        badge = QString::number(c.nonLus) + QStringLiteral(" non lu")
                + (c.nonLus >= 2 ? QStringLiteral("s") : QString());
    auto *avatar = new BrivoAvatar({c.initiales.isEmpty() ? c.nomProjet : c.initiales, c.logoUrl,
                                    36, true, std::nullopt, parseHex(c.couleur)});
    auto *row = new QWidget;
    auto *hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 6, 0, 6);
    hl->setSpacing(12);
    hl->addWidget(avatar);
    hl->addWidget(
        colonne({label(c.nomProjet, corps(t.text, 0.95, 600)),
                 label(activite + QStringLiteral(" · ") + membres, corps(t.text3, 0.82), 2)}),
        1);
    hl->addWidget(new Chevron(16));
    row->setMinimumHeight(56);
    const QString adresse = c.adresse();
    QString a11y =
        QStringLiteral("Ouvrir le Général ")
        + (c.entreprise ? QStringLiteral("de l’Entreprise") : QStringLiteral("du Projet"))
        + QLatin1Char(' ') + c.nomProjet;
    if (!badge.isEmpty())
        a11y += QStringLiteral(", ") + badge;
    a11y += QStringLiteral(". ") + activite + QStringLiteral(" · ") + membres;
    QWidget *p = pressable(
        row,
        [ouvrir, adresse]() {
            if (ouvrir)
                ouvrir(adresse);
        },
        a11y);
    BrivoCard::Options o;
    o.child = p;
    o.title = QStringLiteral("Général");
    if (!badge.isEmpty())
        o.trailing = new BrivoBadge(badge, BrivoTone::Primary);
    auto *card = new BrivoCard(std::move(o));
    card->setObjectName(QStringLiteral("bloc-general"));
    return card;
}

// The chat card keeps the relative time of the last message current: rebuilt every 60 s
// from the first time it shows until it goes away.
class CarteGeneralVivante final : public QWidget {
public:
    CarteGeneralVivante(CarteGeneral c, std::function<void(const QString &)> ouvrir)
        : c_(std::move(c)), ouvrir_(std::move(ouvrir))
    {
        setObjectName(QStringLiteral("bloc-general-vivant"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(carteGeneral(c_, ouvrir_));
    }
    [[nodiscard]] bool minuterieActive() const { return minuterie_.isActive(); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (!minuterie_.isActive())
            minuterie_.startPeriodic(60'000, [this]() { reconstruire(); });
    }

private:
    void reconstruire()
    {
        QLayout *l = layout();
        while (QLayoutItem *item = l->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        l->addWidget(carteGeneral(c_, ouvrir_));
        ++reconstructions_;
        setProperty("reconstructions", reconstructions_);
    }
    CarteGeneral c_;
    std::function<void(const QString &)> ouvrir_;
    Timer minuterie_;
    int reconstructions_ = 0;
};

}  // namespace

QWidget *GeneralAccueilVue(const CarteGeneral &c, std::function<void(const QString &)> ouvrir)
{
    return new CarteGeneralVivante(c, std::move(ouvrir));
}

QWidget *CourrielsAccueilVue(const CarteCourriels &c, std::function<void(const QString &)> ouvrir)
{
    const BrivoTokens t = tokens();
    std::vector<QWidget *> lignes;
    for (const CarteCourriels::Message &m : c.derniers)
        lignes.push_back(rangee({colonne({label(m.expediteur, corps(t.text, 0.9, 600)),
                                          label(m.sujet, corps(t.text3, 0.82))}),
                                 nullptr, label(m.quand, corps(t.text3, 0.78))}));
    if (lignes.empty())
        lignes.push_back(label(QStringLiteral("Aucun nouveau courriel."), corps(t.text3, 0.9)));
    for (QWidget *l : lignes)
        l->setContentsMargins(14, 8, 14, 8);
    QWidget *entete = nullptr;
    if (c.nonLus > 0)
        entete = new BrivoBadge(QString::number(c.nonLus) + QStringLiteral(" non lu")
                                    + (c.nonLus >= 2 ? QStringLiteral("s") : QString()),
                                BrivoTone::Primary);
    QWidget *s = section(QStringLiteral("Courriels"), entete, std::move(lignes));
    const QString url = c.url;
    return pressable(
        s,
        [ouvrir, url]() {
            if (ouvrir && !url.isEmpty())
                ouvrir(url);
        },
        QStringLiteral("Courriels"));
}

QWidget *IndicateursAccueil(const std::vector<IndicateurAccueil> &liste,
                            std::function<void(const IndicateurAccueil &)> ouvrir)
{
    const BrivoTokens t = tokens();
    std::vector<QWidget *> tuiles;
    for (const IndicateurAccueil &i : liste) {
        auto *corpsTuile = new QWidget;
        auto *col = new QVBoxLayout(corpsTuile);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(4);
        auto *entete = new QHBoxLayout;
        entete->setSpacing(6);
        entete->addWidget(glyphe(i.glyphe, 16));
        entete->addWidget(label(i.libelle, corps(t.text3, 0.82, 500), 2), 1);
        if (i.niveau != NiveauSignal::aucun) {
            const NiveauSignal n = i.niveau;
            entete->addWidget(
                new Point([n](const BrivoTokens &k) { return _pointNiveau(k, n); }, 7));
        }
        col->addLayout(entete);
        QString a11y;
        if (i.invitation) {
            col->addWidget(
                label(*i.invitation + QStringLiteral(" →"), corps(t.brand, 0.88, 600), 2));
            a11y = i.libelle + QStringLiteral(". ") + *i.invitation;
        } else {
            col->addWidget(label(i.valeur, BrivoType::tabulaire(corps(t.text, 1.45, 700))));
            if (i.tendance) {
                const BrivoColor c = !i.tendance->bon   ? t.text3
                                     : *i.tendance->bon ? colorMix(t.success, t.text, 70)
                                                        : colorMix(t.danger, t.text, 62);
                col->addWidget(label(i.tendance->texte, corps(c, 0.78, 600)));
            }
            if (!i.contexte.isEmpty())
                col->addWidget(label(i.contexte,
                                     corps(_encreNiveau(t, i.niveau), 0.78,
                                           i.niveau == NiveauSignal::aucun ? 400 : 600),
                                     2));
            for (std::size_t k = 0; k < std::min<std::size_t>(3, i.repartition.size()); ++k) {
                const RepartitionProjet &r = i.repartition[k];
                const QString hex = r.couleur;
                col->addWidget(rangee(
                    {new Point([hex](const BrivoTokens &tk) { return _couleur(tk, hex, tk.text3); },
                               7),
                     label(r.nom + QStringLiteral(" · ") + r.valeur, corps(t.text3, 0.78)),
                     nullptr},
                    6));
            }
            a11y = i.libelle + QStringLiteral(" : ") + i.valeur + QStringLiteral(". ")
                   + (i.tendance ? i.tendance->texte : QString()) + QLatin1Char(' ') + i.contexte;
        }
        col->addStretch(1);
        BrivoCard::Options o;
        o.child = corpsTuile;
        if (i.url && ouvrir)
            o.onTap = [ouvrir, i]() { ouvrir(i); };
        o.padding = QMargins(12, 12, 12, 12);
        auto *card = new BrivoCard(std::move(o));
        card->setMinimumHeight(72);
        card->setAccessibleName(a11y);
        tuiles.push_back(card);
    }
    auto *g = new GrilleAccueil(std::move(tuiles), colonnesIndicateurs);
    g->setObjectName(QStringLiteral("bloc-indicateurs"));
    return g;
}

QWidget *GraphiqueAccueilVue(const GraphiqueAccueil &g, std::function<void()> ouvrir)
{
    const BrivoTokens t = tokens();
    class Axe final : public QWidget {
    public:
        explicit Axe(QStringList e) : e_(std::move(e)) { setFixedHeight(18); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            const BrivoTokens k = BrivoTokens::of(this);
            QPainter p(this);
            const QStringList ecrites = etiquettesEcrites(e_, width());
            const BrivoTextStyle s = BrivoType(k).body(k.text3, 0.72);
            p.setFont(s.font());
            p.setPen(s.color.qcolor());
            const int n = int(ecrites.size());
            for (int i = 0; i < n; ++i) {
                const QRectF cell(double(width()) * i / n, 0, double(width()) / n, height());
                const int align = i == 0       ? Qt::AlignLeft
                                  : i == n - 1 ? Qt::AlignRight
                                               : Qt::AlignHCenter;
                p.drawText(cell, align | Qt::AlignVCenter, ecrites[i]);
            }
        }

    private:
        QStringList e_;
    };
    auto *corpsCarte = new QWidget;
    auto *col = new QVBoxLayout(corpsCarte);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    if (!g.resume.isEmpty())
        col->addWidget(label(g.resume, corps(t.text2, 0.86), 3));
    col->addWidget(new CourbesVue(g));
    col->addWidget(new Axe(g.etiquettes));
    const auto couleurs = couleursSeries(int(g.series.size()), t.brand, t.success);
    auto *legende = new QHBoxLayout;
    legende->setSpacing(16);
    for (int k = int(g.series.size()) - 1; k >= 0; --k) {
        const QColor c = couleurs[std::size_t(k)];
        class Carre final : public QWidget {
        public:
            explicit Carre(QColor c) : c_(c) { setFixedSize(8, 8); }

        protected:
            void paintEvent(QPaintEvent *) override
            {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(c_);
                p.drawRoundedRect(QRectF(rect()), 2, 2);
            }

        private:
            QColor c_;
        };
        legende->addWidget(rangee(
            {new Carre(c), label(g.series[std::size_t(k)].libelle, corps(t.text3, 0.78))}, 6));
    }
    legende->addStretch(1);
    col->addLayout(legende);
    BrivoCard::Options o;
    o.child = corpsCarte;
    o.title = g.titre;
    o.trailing = label(g.periode, corps(t.text3, 0.78));
    o.onTap = std::move(ouvrir);
    auto *card = new BrivoCard(std::move(o));
    card->setObjectName(QStringLiteral("bloc-graphique"));
    return card;
}

QWidget *ProjetsAccueilVue(const std::vector<ProjetAccueil> &projets,
                           const std::optional<SyntheseProjets> &synthese,
                           std::function<void(const ProjetAccueil &)> ouvrir)
{
    const BrivoTokens t = tokens();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("bloc-projets"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *titre = label(
        QStringLiteral("Tes projets (") + QString::number(projets.size()) + QStringLiteral(")"),
        BrivoType(t).display(1.15, t.text, 700));
    titre->setAccessibleDescription(QStringLiteral("heading"));
    col->addWidget(titre);
    if (synthese && !synthese->texte.isEmpty())
        col->addWidget(label(synthese->texte, corps(t.text3, 0.85), 2));
    std::vector<QWidget *> cartes;
    for (const ProjetAccueil &p : projets) {
        auto *c = new QWidget;
        auto *cl = new QVBoxLayout(c);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(8);
        cl->addWidget(rangee({new Embleme(p.nom, p.couleur, 26, 10, 16, 0.78, p.logoUrl),
                              label(p.nom, corps(t.text, 0.9, 700)), nullptr, new Chevron(14)}));
        const NiveauSignal n = p.niveau;
        const QString etat =
            p.points < 1 ? QStringLiteral("Tout est en ordre") : _majuscule(p.phrase);
        cl->addWidget(
            rangee({new Point([n](const BrivoTokens &k) { return _pointNiveau(k, n); }, 7),
                    label(etat, corps(t.text2, 0.76)), nullptr},
                   6));
        QStringList mesures;
        if (!p.indicateurs.empty()) {
            auto *bande = new QWidget;
            auto *bl = new QHBoxLayout(bande);
            bl->setContentsMargins(0, 6, 0, 6);
            for (std::size_t k = 0; k < std::min<std::size_t>(3, p.indicateurs.size()); ++k) {
                const MesureProjet &m = p.indicateurs[k];
                const BrivoColor c = m.niveau == NiveauSignal::aucun
                                         ? t.text
                                         : colorMix(_pointNiveau(t, m.niveau), t.text, 58);
                bl->addWidget(colonne({label(m.valeur, corps(c, 0.98, 700)),
                                       label(m.libelle, corps(t.text3, 0.7))}),
                              1);
            }
            for (const MesureProjet &m : p.indicateurs)
                mesures << m.libelle + QStringLiteral(" : ") + m.valeur;
            cl->addWidget(bande);
        } else {
            QString ligne = p.activite;
            if (ligne.isEmpty() && p.principalValeur)
                ligne = *p.principalValeur + QLatin1Char(' ')
                        + p.principalLibelle.value_or(QString()).toLower();
            if (!ligne.isEmpty())
                cl->addWidget(label(ligne, corps(t.text3, 0.82), 2));
        }
        const QString membres = p.membres == 0 ? QStringLiteral("aucun membre rattaché")
                                               : pluriel(p.membres, QStringLiteral("membre"),
                                                         QStringLiteral("membres"));
        QString propositions;
        if (p.agentsAValider > 0)
            propositions = QString::number(p.agentsAValider)
                           + (p.agentsAValider >= 2 ? QStringLiteral(" propositions à valider")
                                                    : QStringLiteral(" proposition à valider"));
        cl->addWidget(rangee(
            {label(membres, corps(t.text2, 0.74)),
             propositions.isEmpty() ? nullptr : label(propositions, corps(t.brandText, 0.74, 600)),
             nullptr},
            12));
        if (!p.agentsTexte.isEmpty())
            cl->addWidget(label(QStringLiteral("••• ") + p.agentsTexte, corps(t.text2, 0.74), 2));
        QString a11y = QStringLiteral("Passer dans ") + p.nom + QStringLiteral(". ")
                       + (p.points < 1 ? QStringLiteral("Tout est en ordre") : p.phrase)
                       + QStringLiteral(". ") + mesures.join(QStringLiteral(". "));
        if (!p.agentsTexte.isEmpty())
            a11y += QStringLiteral(". ") + p.agentsTexte;
        if (!propositions.isEmpty())
            a11y += QStringLiteral(". ") + propositions;
        BrivoCard::Options o;
        o.child = c;
        if (ouvrir)
            o.onTap = [ouvrir, p]() { ouvrir(p); };
        o.padding = QMargins(14, 12, 14, 12);
        auto *card = new BrivoCard(std::move(o));
        card->setAccessibleName(a11y);
        cartes.push_back(card);
    }
    col->addWidget(new GrilleAccueil(std::move(cartes), colonnesProjets));
    return w;
}

QWidget *ActiviteAccueilVue(const std::vector<ActiviteAccueil> &liste,
                            std::function<void(const ActiviteAccueil &)> ouvrir)
{
    const BrivoTokens t = tokens();
    std::vector<QWidget *> lignes;
    if (liste.empty()) {
        auto *vide = label(QStringLiteral("Rien de neuf ces trois dernières semaines."),
                           corps(t.text3, 0.9));
        vide->setContentsMargins(14, 12, 14, 12);
        lignes.push_back(vide);
    }
    for (const ActiviteAccueil &a : liste) {
        QStringList sous;
        if (!a.detail.isEmpty())
            sous << a.detail;
        if (!a.quandTexte.isEmpty())
            sous << a.quandTexte;
        auto *row = new QWidget;
        auto *hl = new QHBoxLayout(row);
        hl->setContentsMargins(14, 8, 14, 8);
        hl->setSpacing(10);
        hl->addWidget(glyphe(a.glyphe, 32));
        hl->addWidget(colonne({label(a.titre, corps(t.text, 0.88, 600)),
                               label(sous.join(QStringLiteral(" · ")), corps(t.text3, 0.78))}),
                      1);
        if (!a.montant.isEmpty())
            hl->addWidget(label(a.montant, corps(t.text, 0.88, 700)));
        QStringList a11y;
        for (const QString &s : {a.titre, a.detail, a.montant, a.quandTexte})
            if (!s.isEmpty())
                a11y << s;
        lignes.push_back(
            pressable(row, ouvrir ? std::function<void()>([ouvrir, a]() { ouvrir(a); }) : nullptr,
                      a11y.join(QStringLiteral(", "))));
    }
    QWidget *s = section(QStringLiteral("Activité récente"), nullptr, std::move(lignes));
    s->setObjectName(QStringLiteral("bloc-activite"));
    return s;
}

}  // namespace brivo::dashboard
