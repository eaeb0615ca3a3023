#pragma once

#include "design/components/brivo_menu.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// One choice of a menu button.
struct BrivoMenuChoix {
    QString libelle;
    QVariant value;
    QString icon;
    bool destructive = false;
    bool separe = false;  // a separator precedes the choice
};

// A button that opens a menu of choices next to itself and reports the chosen value. It shows
// a custom child, or a text with a chevron (the label, else the selected choice's), or an icon.
class BrivoMenuBouton final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::vector<BrivoMenuChoix> choices;
        std::function<void(const QVariant &)> onSelected;
        std::optional<QVariant> value;
        QString label;
        QString icon;  // glyph path data; the ellipsis by default
        QString tooltip;
        QWidget *child = nullptr;
        bool enabled = true;
    };
    explicit BrivoMenuBouton(Options options, QWidget *parent = nullptr);

    [[nodiscard]] bool actif() const { return o_.enabled && !o_.choices.empty(); }
    // The text shown: the label, else the selected choice's label; empty: the icon form.
    [[nodiscard]] QString texte() const;
    [[nodiscard]] std::vector<BrivoMenuAction> actions() const;
    // Opens the menu (completes when it closed); nothing when disabled.
    QCoro::Task<void> ouvrir();
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Options o_;
    bool hover_ = false;
};

// A key cap showing a shortcut's text, read as "Raccourci " and the keys.
class ToucheClavier final : public QWidget {
    Q_OBJECT
public:
    explicit ToucheClavier(QString keys, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString keys_;
};

}  // namespace brivo
