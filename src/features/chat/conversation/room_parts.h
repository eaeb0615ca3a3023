#pragma once

// The small painted parts of the conversation screen: the header (or the selection header),
// the pinned bar, the jump-to-bottom button, the reply or edit banner and the empty state.
// Each is driven by a State struct and callbacks; none reads the engine.

#include "features/chat/conversation/chat_glyphs.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace brivo::conversation {

// A button of a painted bar: where it is, what it shows and does.
struct BoutonBarre {
    Glyphe glyph = Glyphe::plus;
    QString tip;
    std::function<void()> run;
    bool danger = false;
    QRectF rect;
};

class EnTeteSalle final : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString title;
        QString subtitle;
        bool subtitleBrand = false;
        bool muted = false;
        bool ephemeral = false;
        bool group = false;
        int selection = 0;  // selection header while above 0
        bool operator==(const State &) const = default;
    };
    explicit EnTeteSalle(QWidget *parent = nullptr);
    void setState(const State &state);
    [[nodiscard]] const State &state() const { return state_; }
    // Buttons after the title (right-aligned, in order).
    void setBoutons(std::vector<BoutonBarre> boutons);
    [[nodiscard]] const std::vector<BoutonBarre> &boutons() const { return boutons_; }
    std::function<void()> onBack;
    std::function<void()> onTitle;
    std::function<void()> onCancel;

    QSize sizeHint() const override { return {400, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placer();
    State state_;
    std::vector<BoutonBarre> boutons_;
};

class BandeauEpingles final : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString preview;
        int position = 0;  // 1-based
        int count = 0;
        bool operator==(const State &) const = default;
    };
    explicit BandeauEpingles(QWidget *parent = nullptr);
    void setState(const State &state);
    std::function<void()> onTap;
    QSize sizeHint() const override { return {400, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    State state_;
};

class BoutonBas final : public QWidget {
    Q_OBJECT
public:
    explicit BoutonBas(QWidget *parent = nullptr);
    void setCount(int count);
    std::function<void()> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int count_ = 0;
};

class BandeauReponse final : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool edition = false;
        QString who;
        QString preview;
        bool operator==(const State &) const = default;
    };
    explicit BandeauReponse(QWidget *parent = nullptr);
    void setState(const State &state);
    std::function<void()> onClose;
    QSize sizeHint() const override { return {400, 46}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    State state_;
};

class EtatVide final : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool loading = false;
        QString title;
        QString text;
        bool operator==(const State &) const = default;
    };
    explicit EtatVide(QWidget *parent = nullptr);
    void setState(const State &state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    State state_;
};

}  // namespace brivo::conversation
