#pragma once

#include "design/components/brivo_a_faire.h"
#include "design/components/brivo_enums.h"
#include "design/theme/brivo_theme.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

class BrivoButton;
class BrivoTextLabel;

// The round glyph badge of a to-do row: 32 points, the colour mixed 13 % into the surface.
class BrivoPuce final : public QWidget {
    Q_OBJECT
public:
    using Couleur = std::function<BrivoColor(const BrivoTokens &)>;
    BrivoPuce(QString path, Couleur color, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString path_;
    Couleur color_;
};

// One to-do row: glyph badge, text and sub-title, and the item's button beside the text from
// 480 points wide, under it below (or with large text). Only the button acts.
class BrivoLigneAFaire final : public QWidget {
    Q_OBJECT
public:
    BrivoLigneAFaire(ElementAFaire element, bool primaire, std::function<void()> onAction,
                     QWidget *parent = nullptr);
    [[nodiscard]] static BrivoColor couleur(const BrivoTokens &t, const QString &gravite);
    [[nodiscard]] bool boutonDessous() const { return below_; }
    [[nodiscard]] BrivoButton *bouton() const { return button_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void arrange(int width);
    void styler();
    BrivoTextLabel *texte_ = nullptr;
    BrivoTextLabel *sousTitre_ = nullptr;
    BrivoButton *button_ = nullptr;
    QWidget *texts_ = nullptr;
    QWidget *puce_ = nullptr;
    bool below_ = false;
    bool arranged_ = false;
};

// The to-do block: a titled section of to-do rows, or one calm row when there is nothing to do.
class BrivoAFaire final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::vector<ElementAFaire> items;
        std::function<void(const ElementAFaire &)> onTap;
        QString title;
        QString emptyTitle;
        QString emptyText;
        std::optional<QMargins> padding;
        BrivoButton *action = nullptr;
    };
    explicit BrivoAFaire(Options options, QWidget *parent = nullptr);
};

// One key-figure card.
class BrivoCarteChiffre final : public QWidget {
    Q_OBJECT
public:
    BrivoCarteChiffre(ChiffreModule figure, std::function<void(const ChiffreModule &)> onTap,
                      bool large, QWidget *parent = nullptr);
    [[nodiscard]] bool tappable() const { return tappable_; }
    [[nodiscard]] bool large() const { return large_; }
    [[nodiscard]] const ChiffreModule &figure() const { return figure_; }
    // The label with word joiners around its hyphens, so it never breaks there.
    [[nodiscard]] static QString libelleInsecable(const QString &libelle);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChiffreModule figure_;
    std::function<void(const ChiffreModule &)> onTap_;
    bool large_;
    bool tappable_;
};

// The key-figures block: the first three figures in a row, a featured card over a row, or a
// column, depending on the width and the text size.
class BrivoChiffres final : public QWidget {
    Q_OBJECT
public:
    enum class Forme { Rangee, Vedette, Colonne };
    BrivoChiffres(std::vector<ChiffreModule> figures,
                  std::function<void(const ChiffreModule &)> onTap = {}, QMargins padding = {},
                  QWidget *parent = nullptr);
    [[nodiscard]] static Forme forme(int count, double width, double textScale);
    [[nodiscard]] const std::vector<BrivoCarteChiffre *> &cartes() const { return cards_; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Places the cards for a width; returns the height used.
    int place(int width, bool apply) const;
    std::vector<ChiffreModule> figures_;
    std::vector<BrivoCarteChiffre *> cards_;  // in list order, plus the featured copy at the end
    QMargins padding_;
    std::size_t featured_ = 0;
};

// The first-steps block: one row per step map ("texte", "detail").
class BrivoPremiersPas final : public QWidget {
    Q_OBJECT
public:
    BrivoPremiersPas(std::vector<Json> steps, QString title,
                     std::function<void(const Json &)> onTap, QWidget *parent = nullptr);
};

// A single statistic: value, label, an optional coloured bar on top.
class BrivoStatTile final : public QWidget {
    Q_OBJECT
public:
    BrivoStatTile(QString value, QString label, BrivoStatTone tone = BrivoStatTone::Normal,
                  bool bar = false, BrivoTone barTone = BrivoTone::Primary,
                  QWidget *parent = nullptr);
    [[nodiscard]] static BrivoColor couleurValeur(const BrivoTokens &t, BrivoStatTone tone);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString value_;
    QString label_;
    BrivoStatTone tone_;
    bool bar_;
    BrivoTone barTone_;
};

}  // namespace brivo
