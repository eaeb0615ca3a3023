#pragma once

#include "design/theme/brivo_theme.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;

namespace brivo {

class BrivoPressable;
class BrivoSurvol;
class BrivoTextLabel;

// The text scale of the screen a widget is on (logical DPI over 96), or the test override.
[[nodiscard]] double brivoEchelleTexte(const QWidget *widget);
void brivoForcerEchelleTexte(std::optional<double> scale);

// A background fill that animates between colours over the standard 120 ms (immediate under
// reduced motion); rows and cards paint with it.
class BrivoFondAnime final : public QObject {
    Q_OBJECT
public:
    explicit BrivoFondAnime(QWidget *owner);
    void setTarget(const BrivoColor &color);
    [[nodiscard]] BrivoColor current() const;
    [[nodiscard]] BrivoColor target() const { return to_; }

private:
    QWidget *owner_;
    BrivoColor from_, to_;
    QVariantAnimation anim_;
    bool set_ = false;
};

// The generic list row: leading, title with a short trailing value, subtitle, trailing part
// and chevron; hover and selection fills and press feedback when it reacts to the pointer.
class BrivoListRow final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QWidget *leading = nullptr;
        QString title;
        QString subtitle;
        QWidget *subtitleWidget = nullptr;  // replaces the subtitle text
        std::optional<BrivoColor> titleColor;
        QString trailingText;
        QWidget *trailing = nullptr;
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        bool chevron = false;
        bool dense = false;
        bool bold = false;
        int subtitleMaxLines = 1;
        int titleMaxLines = 1;
        bool selected = false;
    };
    explicit BrivoListRow(Options options, QWidget *parent = nullptr);
    ~BrivoListRow() override;

    // The widest a trailing component may be for a screen (window) width.
    [[nodiscard]] static double largeurTrailingMax(double screenWidth);
    [[nodiscard]] bool interactive() const { return bool(o_.onTap) || bool(o_.onLongPress); }
    [[nodiscard]] BrivoColor fondCible() const { return fond_->target(); }
    [[nodiscard]] bool survole() const { return hovered_; }
    [[nodiscard]] BrivoTextLabel *titleLabel() const { return title_; }
    [[nodiscard]] BrivoTextLabel *subtitleLabel() const { return subtitle_; }
    [[nodiscard]] BrivoPressable *pressable() const { return pressable_; }
    [[nodiscard]] QWidget *trailingWidget() const { return o_.trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void borneTrailing();

    Options o_;
    QWidget *content_ = nullptr;
    BrivoPressable *pressable_ = nullptr;
    BrivoTextLabel *title_ = nullptr;
    BrivoTextLabel *trailingText_ = nullptr;
    BrivoTextLabel *subtitle_ = nullptr;
    BrivoFondAnime *fond_ = nullptr;
    QObject *survol_ = nullptr;
    bool hovered_ = false;
    int titleRole_ = -1;  // the title colour's role in the tokens, followed on a theme change
};

// A switch in the desktop style, drawn at 70 % of the phone size, brand track when on.
class BrivoInterrupteur final : public QWidget {
    Q_OBJECT
public:
    BrivoInterrupteur(bool value, std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    [[nodiscard]] bool value() const { return value_; }
    void setValue(bool value);
    [[nodiscard]] bool reacts() const { return bool(onChanged_); }
    [[nodiscard]] QSize sizeHint() const override { return {36, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void basculer();
    bool value_;
    std::function<void(bool)> onChanged_;
};

// The settings-style row of grouped lists: title, subtitle, leading icon or component,
// trailing component or switch, chevron, danger and selected looks.
class BrivoLigne final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        QWidget *subtitleWidget = nullptr;
        QWidget *leading = nullptr;
        QString icon;  // icon key or 24-unit path data
        std::optional<BrivoColor> iconColor;
        QWidget *trailing = nullptr;  // ignored when value is set
        bool chevron = false;
        std::optional<bool> value;  // shows a switch
        std::function<void(bool)> onChanged;
        std::function<void()> onTap;
        bool danger = false;
        bool selected = false;
        bool enabled = true;
        int subtitleLineLimit = 2;
    };
    explicit BrivoLigne(Options options, QWidget *parent = nullptr);
    ~BrivoLigne() override;

    static constexpr double tailleIcone = 20;
    // Where the text starts: 44 with a leading component or icon, 16 otherwise.
    [[nodiscard]] double retraitTexte() const;
    [[nodiscard]] bool tappable() const;
    [[nodiscard]] BrivoColor couleurTitre() const;
    [[nodiscard]] BrivoColor fondCible() const;
    [[nodiscard]] BrivoInterrupteur *interrupteur() const { return switch_; }
    [[nodiscard]] BrivoTextLabel *titleLabel() const { return title_; }
    [[nodiscard]] BrivoTextLabel *subtitleLabel() const { return subtitle_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void activer();
    void refresh();

    Options o_;
    QWidget *content_ = nullptr;
    BrivoTextLabel *title_ = nullptr;
    BrivoTextLabel *subtitle_ = nullptr;
    BrivoInterrupteur *switch_ = nullptr;
    BrivoFondAnime *fond_ = nullptr;
    QObject *survol_ = nullptr;
    bool hovered_ = false;
};

}  // namespace brivo
