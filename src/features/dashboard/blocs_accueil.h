#pragma once

// The dashboard's blocks: header, agenda, getting started, announcement, chat card, mail card
// and the figures blocks (indicators, chart, projects, recent activity). Each draws its record
// and calls the action it is given; none loads data or navigates.

#include "design/theme/brivo_theme.h"
#include "features/dashboard/home_dashboard.h"

#include <QImage>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace brivo::dashboard {

[[nodiscard]] BrivoColor _pointNiveau(const BrivoTokens &t, NiveauSignal n);
[[nodiscard]] BrivoColor _encreNiveau(const BrivoTokens &t, NiveauSignal n);
[[nodiscard]] BrivoColor _couleur(const BrivoTokens &t, const QString &hex,
                                  std::optional<BrivoColor> repli = std::nullopt);
[[nodiscard]] QString _majuscule(const QString &texte);
// "+N" circle and label of the colleagues online.
[[nodiscard]] QString libelleEnLigne(int n);
// Columns of the indicator grid and the projects grid for a width.
[[nodiscard]] int colonnesIndicateurs(double largeur);
[[nodiscard]] int colonnesProjets(double largeur);
// The axis labels written at a width: below 420 only the even positions (1st, 3rd...).
[[nodiscard]] QStringList etiquettesEcrites(const QStringList &etiquettes, double largeur);

// A grid laying its children in a number of columns chosen from its width.
class GrilleAccueil final : public QWidget {
    Q_OBJECT
public:
    GrilleAccueil(std::vector<QWidget *> enfants, std::function<int(double)> colonnes,
                  QWidget *parent = nullptr);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int largeur) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] int colonnes() const { return colonnes_(width()); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int placer(int largeur, bool appliquer) const;
    std::vector<QWidget *> enfants_;
    std::function<int(double)> colonnes_;
};

// The plot of the chart card.
class CourbesVue final : public QWidget {
    Q_OBJECT
public:
    explicit CourbesVue(GraphiqueAccueil graphique, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {300, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GraphiqueAccueil graphique_;
    // The last painting, kept while the size and the colours stay the same.
    QImage cache_;
    std::vector<QColor> cle_;
};

struct ActionsEntete {
    std::function<void(const PointASurveiller &)> point;
    std::function<void(std::int64_t)> collegue;
    std::function<void(std::int64_t)> resume;
};

[[nodiscard]] QWidget *EnteteAccueilVue(const EnteteAccueil &entete, const QString &prenom,
                                        const QList<QVariantMap> &enLigne, ActionsEntete actions);
[[nodiscard]] QWidget *JourAccueilVue(const JourAccueil &jour,
                                      std::function<void(const LigneJour &)> entree,
                                      std::function<void()> calendrier);
[[nodiscard]] QWidget *DemarrageAccueilVue(const DemarrageAccueil &d, std::function<void()> ouvrir);
[[nodiscard]] QWidget *AnnonceAccueilVue(const AnnonceAccueil &a, std::function<void()> ouvrir);
[[nodiscard]] QWidget *GeneralAccueilVue(const CarteGeneral &c,
                                         std::function<void(const QString &)> ouvrir);
[[nodiscard]] QWidget *CourrielsAccueilVue(const CarteCourriels &c,
                                           std::function<void(const QString &)> ouvrir);

[[nodiscard]] QWidget *IndicateursAccueil(const std::vector<IndicateurAccueil> &liste,
                                          std::function<void(const IndicateurAccueil &)> ouvrir);
[[nodiscard]] QWidget *GraphiqueAccueilVue(const GraphiqueAccueil &g, std::function<void()> ouvrir);
[[nodiscard]] QWidget *ProjetsAccueilVue(const std::vector<ProjetAccueil> &projets,
                                         const std::optional<SyntheseProjets> &synthese,
                                         std::function<void(const ProjetAccueil &)> ouvrir);
[[nodiscard]] QWidget *ActiviteAccueilVue(const std::vector<ActiviteAccueil> &liste,
                                          std::function<void(const ActiviteAccueil &)> ouvrir);

}  // namespace brivo::dashboard
