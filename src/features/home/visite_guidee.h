#pragma once

#include "core/services/clock.h"
#include "core/visites/visites_guidees.h"

#include <QMargins>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

namespace brivo {
class BrivoTextLabel;
}

namespace brivo::home {

// Where a bubble goes for a highlighted rectangle: below it at `ecart` when it fits above the
// bottom inset + 12, else above it (never above the top inset + 12); centred on it, kept 16
// from the window's sides.
[[nodiscard]] QPointF placementBulle(const QRectF &rect, const QSizeF &fenetre,
                                     const QMargins &insets, const QSizeF &bulle, double ecart);

// The overlay that plays a tour over a window: a ring around the step's anchor and a bubble
// with the title, the text, "i / n", "Passer" and "Suivant" or "Terminer".
class TourVisite final : public QWidget {
    Q_OBJECT
public:
    TourVisite(QWidget *fenetre, std::vector<EtapeVisite> etapes, std::function<void()> fin);
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] QRectF anneau() const { return anneau_; }
    [[nodiscard]] QWidget *bulle() const { return bulle_; }
    void suivant();
    void terminer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void poser();
    void construireBulle();
    std::vector<EtapeVisite> etapes_;
    std::function<void()> fin_;
    int index_ = 0;
    QRectF anneau_;
    QWidget *bulle_ = nullptr;
    bool fini_ = false;
};

// Starts the tour of a screen when it is shown: 700 ms after, then up to 6 attempts 900 ms
// apart while no anchor is on screen or another tour plays. Ends mark the tour seen; a
// screen that goes takes its overlay with it without marking it.
class LanceurVisite final : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kPremierEssaiMs = 700, kEssaiSuivantMs = 900;
    static constexpr int kEssaisMax = 6;
    LanceurVisite(QWidget *ecran, QString cle);
    ~LanceurVisite() override;
    [[nodiscard]] int echecs() const { return echecs_; }
    [[nodiscard]] TourVisite *tour() const { return tour_; }
    [[nodiscard]] bool joue() const { return joue_; }

private:
    void programmer(std::int64_t ms);
    QCoro::Task<void> essayer();
    void retirer(bool vue);
    QPointer<QWidget> ecran_;
    QString cle_;
    QPointer<TourVisite> tour_;
    std::uint64_t minuterie_ = 0;
    brivo::Clock *horloge_ = nullptr;
    int echecs_ = 0;
    bool joue_ = false;
};

// The tip card: glyph, title over text, close cross; inline or floating.
class BrivoAstuce final : public QWidget {
    Q_OBJECT
public:
    BrivoAstuce(QString titre, QString texte, std::function<void()> fermer, bool flottante,
                QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool flottante_;
};

// An inline tip: hidden until, after its first frame, its screen may show it.
class BrivoAstuceEnLigne final : public QWidget {
    Q_OBJECT
public:
    BrivoAstuceEnLigne(QString id, QString titre, QString texte, std::function<bool()> condition,
                       QString ecran, QWidget *parent = nullptr);
    [[nodiscard]] bool montree() const { return carte_ != nullptr && carte_->isVisible(); }
    void _fermer();

private:
    QString id_;
    QWidget *carte_ = nullptr;
};

}  // namespace brivo::home
