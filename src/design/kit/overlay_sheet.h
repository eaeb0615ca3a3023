#pragma once

#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

namespace brivo {

class BrivoTransition;
class PendingResult;

// A modal panel in the sheets layer of an overlay: a veil over the whole window and the panel,
// centred, dropping from just above its place while it fades in. Escape and a click on the
// veil dismiss it with no value (unless it is not dismissible).
class OverlaySheet final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool dismissible = true;  // Escape and a click on the veil dismiss it
        int maxWidth = 560;
        bool fullHeight = false;    // as tall as the window allows instead of its content
        bool veilDismisses = true;  // a dismissible dialog may still ignore veil clicks
        bool centred = false;       // in the middle of the window instead of hanging from the top
        int transitionMs = kTransitionMs;  // before reduced motion is applied (fondu)
        TransitionStart from{QPointF(0.0, -0.06), {}};
        // When set, a dismissal (Escape, veil) calls this instead of closing: a guard decides.
        std::function<void()> onDismissRequest;
    };
    static constexpr int kTopInset = 46;
    static constexpr int kSideInset = 24;
    static constexpr int kHeightReserve = 82;  // window height minus this is the tallest sheet
    static constexpr int kTransitionMs = 360;

    // Shows panel (taking ownership) over the host; returns the sheet, owned by the host.
    static OverlaySheet *open(OverlayHost *host, QWidget *panel, Options options);
    static OverlaySheet *open(OverlayHost *host, QWidget *panel) { return open(host, panel, {}); }
    ~OverlaySheet() override;

    // The value given to close(), once the closing transition has ended; an invalid QVariant
    // when the sheet was dismissed or destroyed.
    [[nodiscard]] QCoro::Task<QVariant> result() const;
    void close(QVariant value = {});
    // Asks to close with no value when the sheet is dismissible (Escape, veil click): through
    // onDismissRequest when set, else at once.
    void dismiss();

    [[nodiscard]] QWidget *panel() const { return panel_; }
    [[nodiscard]] bool isClosing() const { return closing_; }
    [[nodiscard]] QRect panelRect() const;
    // Ends the running entrance or exit at once.
    void finishTransition();
    // True until the entrance transition has ended.
    [[nodiscard]] bool isEntering() const { return !entered_ && !closing_; }

signals:
    // The entrance transition ended: the sheet stands in place.
    void entered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    OverlaySheet(QWidget *panel, Options options);
    void onClosed();

    Options options_;
    QPointer<QWidget> panel_;
    std::unique_ptr<BrivoTransition> transition_;
    std::shared_ptr<PendingResult> result_;
    OverlayHandle handle_;
    QVariant value_;
    qreal veilOpacity_ = 0.0;
    bool closing_ = false;
    bool entered_ = false;
    bool pressOnVeil_ = false;
};

}  // namespace brivo
