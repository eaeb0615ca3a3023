#pragma once

#include "design/components/brivo_icon.h"
#include "design/theme/brivo_theme.h"

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

enum class BrivoButtonVariant { Primary, Secondary, Ghost, Danger, DangerGhost, Success };
enum class BrivoButtonSize { Sm, Md, Lg };

struct BrivoButtonColors {
    BrivoColor fill, ink, border;
    bool shadow = false;
};
struct BrivoButtonMetrics {
    double height, iconSize, labelFactor, paddingH;
};

// The pill button: six variants, three sizes, icon, loading and hover states. Pressing it
// (click, Space or Return when focused) calls onPressed; without onPressed it is disabled.
class BrivoButton final : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString label;  // empty: icon-only
        BrivoButtonVariant variant = BrivoButtonVariant::Primary;
        BrivoButtonSize size = BrivoButtonSize::Md;
        QString brivoIcon;                 // key of the icon table
        std::optional<BrivoSymbole> icon;  // a symbol when no icon key
        bool loading = false;
        bool expand = false;
        QString tooltip;
        // Text-button form: another ink, weight or label size than the variant's.
        std::optional<BrivoColor> ink;
        int labelWeight = 600;
        std::optional<double> labelFactor;
        bool operator==(const State &) const = default;
    };

    BrivoButton(State state, std::function<void()> onPressed, QWidget *parent = nullptr);

    [[nodiscard]] static BrivoButtonColors colors(const BrivoTokens &t, BrivoButtonVariant v);
    [[nodiscard]] static BrivoButtonMetrics metrics(BrivoButtonSize size);

    void setState(const State &state);
    void setOnPressed(std::function<void()> onPressed);
    [[nodiscard]] const State &state() const { return state_; }
    [[nodiscard]] bool isActive() const { return onPressed_ && !state_.loading; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return !state_.label.isEmpty(); }
    [[nodiscard]] int heightForWidth(int width) const override;

    // The lines a label is drawn on within width: at most maxLines, the last one elided.
    [[nodiscard]] static QStringList wrapLabel(const QString &label, const QFont &font,
                                               double width, int maxLines);
    // Two lines, or six under a large system text size.
    [[nodiscard]] int maxLabelLines() const;
    // Fill, border, shadow and opacity of the box as currently drawn (mid-animation included).
    struct Look {
        BrivoColor fill, border;
        double shadow = 0.0;  // 0..1 share of the variant's shadow
        double opacity = 1.0;
        bool operator==(const Look &) const = default;
    };
    [[nodiscard]] Look shownLook() const;

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();
    void activate();
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] double labelLineHeight() const;
    [[nodiscard]] double leadingSide() const;
    [[nodiscard]] Look targetLook() const;
    void animateBox();

    State state_;
    std::function<void()> onPressed_;
    QVariantAnimation hover_;
    QVariantAnimation box_;  // 0..1 from boxFrom_ to the target look
    Look boxFrom_;
    QVariantAnimation spin_;
    bool down_ = false;
    int inkRole_ = -1;  // the ink's role in the tokens, followed when the theme changes
};

// A small status pill coloured by tone, or by a module colour.
class BrivoBadge final : public QWidget {
    Q_OBJECT
public:
    BrivoBadge(QString libelle, BrivoTone ton = BrivoTone::Neutral,
               std::optional<BrivoSymbole> icon = {}, std::optional<BrivoColor> color = {},
               QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    // Background and text colour.
    [[nodiscard]] std::pair<BrivoColor, BrivoColor> colours() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString libelle_;
    BrivoTone ton_;
    std::optional<BrivoSymbole> icon_;
    std::optional<BrivoColor> color_;
};

// A count pill: nothing below 1, "99+" from 100.
class BrivoCountBadge final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoCountBadge(int count, std::optional<BrivoColor> color = {},
                             QWidget *parent = nullptr);
    [[nodiscard]] static QString text(int count);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int count_;
    std::optional<BrivoColor> color_;
};

// An inline message box coloured by tone, with optional title, action and close cross.
class BrivoAlert final : public QWidget {
    Q_OBJECT
public:
    BrivoAlert(QString message, BrivoTone tone, QString title = {},
               std::function<void()> onClose = {}, QWidget *action = nullptr,
               std::optional<BrivoSymbole> icon = {}, QWidget *parent = nullptr);
    [[nodiscard]] static BrivoSymbole glyphFor(BrivoTone tone);
    [[nodiscard]] BrivoColor borderColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BrivoTone tone_;
    std::function<void()> onClose_;
    QWidget *close_ = nullptr;
};

}  // namespace brivo
