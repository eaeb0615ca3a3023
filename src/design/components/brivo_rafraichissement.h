#pragma once

#include "core/services/clock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

class QAbstractScrollArea;

namespace brivo {

class BrivoHorloge;

// A refresh callback: asynchronous (the indicator stays until it completes) or plain.
class BrivoRappelActualiser final {
public:
    BrivoRappelActualiser() = default;
    BrivoRappelActualiser(std::nullptr_t) {}
    template <typename F>
        requires std::invocable<F &> &&(!std::same_as<std::decay_t<F>, BrivoRappelActualiser>)
            BrivoRappelActualiser(F f)  // NOLINT: converts from any callable
        {
            // An empty std::function (or null pointer) stays empty.
            if constexpr (
                std::is_pointer_v<
                    F> || std::is_same_v<F, std::function<void()>> || std::is_same_v<F, std::function<QCoro::Task<void>()>>)
                if (!f)
                    return;
            if constexpr (std::is_void_v<std::invoke_result_t<F &>>)
                fn_ = std::make_shared<Fn>([f = std::move(f)]() mutable -> QCoro::Task<void> {
                    f();  // runs before the first suspension: the closure is still alive
                    co_return;
                });
            else
                fn_ = std::make_shared<Fn>(std::move(f));
        }
        explicit operator bool() const { return bool(fn_); }
        // The running refresh keeps the callback (and its captures) alive until it completes.
        [[nodiscard]] QCoro::Task<void> operator()() const { return appeler(fn_); }

    private:
        using Fn = std::function<QCoro::Task<void>()>;
        static QCoro::Task<void> appeler(std::shared_ptr<Fn> fn);
        std::shared_ptr<Fn> fn_;
};

// Pull-to-refresh on the desktop: scrolling past the top of the body's scroll area with a wheel
// or a trackpad pulls the indicator down from the body's top edge; a pull of the displacement
// runs the refresh, the indicator spinning at the displacement until the refresh completes.
// declencher() runs it the same way (the screen's refresh command).
class BrivoRafraichissement final : public QWidget {
    Q_OBJECT
public:
    BrivoRafraichissement(QWidget *body, BrivoRappelActualiser onRefresh, double edgeOffset = 0,
                          double displacement = 40, QWidget *parent = nullptr);
    ~BrivoRafraichissement() override;

    // Runs the refresh with the indicator; nothing while one runs.
    void declencher();
    [[nodiscard]] bool enCours() const { return running_; }
    // How far the pull went, as a fraction of the displacement (0 when not pulled).
    [[nodiscard]] double tirage() const { return pull_ / displacement_; }
    [[nodiscard]] QWidget *indicateur() const { return indicator_; }
    [[nodiscard]] QWidget *body() const { return body_; }

    static constexpr int kDisque = 36;
    static constexpr int kRelacheMs = 300;  // a pull left this long without wheel events ends

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> executer();
    void setPull(double pull);
    void relacher();
    void placer();

    QWidget *body_;
    BrivoRappelActualiser onRefresh_;
    double edgeOffset_, displacement_;
    QPointer<QAbstractScrollArea> area_;
    QWidget *indicator_ = nullptr;
    BrivoHorloge *spin_ = nullptr;
    double pull_ = 0;
    bool running_ = false;
    Timer release_;
};

}  // namespace brivo
