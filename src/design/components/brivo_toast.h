#pragma once

#include "design/theme/brivo_theme.h"

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <QGraphicsOpacityEffect>

#include <functional>
#include <optional>

namespace brivo {

struct BrivoToastAction {
    QString label;
    std::function<void()> callback;
};

struct BrivoToastOptions {
    BrivoTone tone = BrivoTone::Primary;
    std::optional<BrivoToastAction> action;
    std::optional<int> durationMs;
    bool important = false;  // a success that is drawn, not only announced
};

// The one transient message: a glass card near the bottom of the window, one at a time.
class BrivoToast final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 3200;
    static constexpr int kActionDurationMs = 6000;
    static constexpr int kHideMs = 220;

    // Shows message over the window of context. A plain success is only announced to
    // assistive technologies; nothing is drawn. Returns the toast drawn, if any.
    static BrivoToast *show(QWidget *context, const QString &message,
                            BrivoToastOptions options = {});
    static BrivoToast *success(QWidget *context, const QString &message, bool important = false);
    static BrivoToast *warning(QWidget *context, const QString &message);
    static BrivoToast *error(QWidget *context, const QString &message);

    // How long a toast stays: the caller's duration, at least 6 s when it has an action.
    [[nodiscard]] static int dureeEffective(std::optional<int> durationMs, bool hasAction);

    [[nodiscard]] QString message() const { return message_; }
    [[nodiscard]] bool isHiding() const { return hiding_; }
    [[nodiscard]] int durationMs() const { return durationMs_; }
    // Slides the card out, then removes it.
    void hide();
    // Ends the running entrance or exit at once.
    void finishTransition();
    // Presses the action (tests and keyboard).
    void triggerAction();
    // The last message announced to assistive technologies instead of being drawn.
    [[nodiscard]] static QString derniereAnnonce();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Room the card's shadow takes around it.
    [[nodiscard]] QMargins ombre() const { return ombre_; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    BrivoToast(QString message, BrivoToastOptions options, int durationMs);
    void dismissNow();
    [[nodiscard]] QRect cardRect() const;

    QString message_;
    BrivoToastOptions options_;
    int durationMs_;
    bool hiding_ = false;
    std::uint64_t timer_ = 0;
    QVariantAnimation appear_;
    QWidget *card_ = nullptr;
    QMargins ombre_;
    QGraphicsOpacityEffect *fade_ = nullptr;
    double dragStart_ = 0;
    double dragOffset_ = 0;
    bool dragging_ = false;
};

}  // namespace brivo
