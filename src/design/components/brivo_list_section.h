#pragma once

#include "design/theme/brivo_theme.h"

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

class BrivoButton;
class BrivoPressable;
class BrivoTextLabel;

// A section heading: optional coloured dot, then the text (large: display style, 2 lines).
class BrivoSectionLabel final : public QWidget {
    Q_OBJECT
public:
    BrivoSectionLabel(QString text, std::optional<BrivoColor> dot = {}, bool large = false,
                      QWidget *parent = nullptr);
    [[nodiscard]] BrivoTextLabel *label() const { return label_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    std::optional<BrivoColor> dot_;
    bool large_;
    BrivoTextLabel *label_;
};

// Rows stacked on a rounded card with dividers between them (indent per row); the card of
// list sections and grouped settings lists.
class BrivoCarteLignes final : public QWidget {
    Q_OBJECT
public:
    struct Style {
        bool carte = true;  // card decoration (radius 18, shadow); else a 10-radius group
        double defaultIndent = 16;
    };
    BrivoCarteLignes(std::vector<QWidget *> rows, Style style, QWidget *parent = nullptr);
    // The indent of the divider drawn above row i (i >= 1).
    [[nodiscard]] double indentAvant(std::size_t i) const;
    [[nodiscard]] const std::vector<QWidget *> &rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::vector<QWidget *> rows_;
    Style style_;
    QWidget *bord_;
};

// A titled group of rows on a card, with an optional header component at the end of the
// heading line.
class BrivoListSection final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget *header = nullptr;
        std::vector<QWidget *> rows;
        QMargins padding{16, 0, 16, 18};
        double dividerIndent = 16;
    };
    explicit BrivoListSection(Options options, QWidget *parent = nullptr);
    [[nodiscard]] BrivoCarteLignes *carte() const { return carte_; }

private:
    BrivoCarteLignes *carte_;
};

// A settings-style list: its children stacked at full width.
class BrivoListe final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoListe(std::vector<QWidget *> children, QWidget *parent = nullptr);
};

// A grouped settings section: heading, rows in a rounded group, footer text.
class BrivoSectionListe final : public QWidget {
    Q_OBJECT
public:
    BrivoSectionListe(QString title, std::vector<QWidget *> rows, QString footer = {},
                      QWidget *parent = nullptr);
    [[nodiscard]] BrivoCarteLignes *groupe() const { return groupe_; }

private:
    BrivoCarteLignes *groupe_;
};

// The card: optional header (symbol, title, subtitle, trailing), body, optional footer button.
class BrivoCard final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget *child = nullptr;
        QString title;
        QString subtitle;
        QWidget *symbol = nullptr;
        QWidget *trailing = nullptr;
        BrivoButton *button = nullptr;
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        bool selected = false;
        std::optional<QMargins> padding;
        bool padded = true;
    };
    explicit BrivoCard(Options options, QWidget *parent = nullptr);
    [[nodiscard]] bool hasHeader() const { return header_ != nullptr; }
    [[nodiscard]] bool hasFooter() const { return footer_ != nullptr; }
    [[nodiscard]] BrivoPressable *pressable() const { return pressable_; }

private:
    QWidget *header_ = nullptr;
    QWidget *footer_ = nullptr;
    BrivoPressable *pressable_ = nullptr;
};

// Cards in up to four equal columns: floor(W / minimum tile width), at least one.
class BrivoCardGrid final : public QWidget {
    Q_OBJECT
public:
    BrivoCardGrid(std::vector<QWidget *> children, double minTileWidth, double spacing,
                  QWidget *parent = nullptr);
    [[nodiscard]] static int colonnes(double width, double minTileWidth);
    [[nodiscard]] static double largeurTuile(double width, double minTileWidth, double spacing);
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lays the children out for width; returns the height used.
    int place(int width, bool apply) const;
    std::vector<QWidget *> children_;
    double min_, spacing_;
};

}  // namespace brivo
