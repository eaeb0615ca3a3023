#pragma once
// A list cut in slices run on the global thread pool.

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <new>
#include <vector>

namespace brivo::editors::sheets {

// A list cut in slices run on the global thread pool: large write-backs use several cores,
// small ones stay on the calling thread. Slices only read what is shared.
class Tranches final {
public:
    explicit Tranches(std::size_t n) : n_(n)
    {
        constexpr std::size_t kMinimum = 4096, kMaximum = 8;
        const auto coeurs =
            std::size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        nombre_ = std::max<std::size_t>(1, std::min({coeurs, kMaximum, n / kMinimum}));
        pas_ = nombre_ ? (n + nombre_ - 1) / nombre_ : n;
    }
    Tranches(const Tranches &) = delete;
    Tranches &operator=(const Tranches &) = delete;
    ~Tranches() { attendre(std::nothrow); }

    [[nodiscard]] std::size_t nombre() const { return nombre_; }
    [[nodiscard]] std::size_t debut(std::size_t t) const { return std::min(n_, t * pas_); }
    [[nodiscard]] std::size_t fin(std::size_t t) const { return std::min(n_, (t + 1) * pas_); }

    // Starts `travail(t)` for the slices from `premiere` on; the caller runs the others.
    template <typename F>
    void lancer(std::size_t premiere, F travail)
    {
        erreurs_.resize(nombre_);
        for (std::size_t t = premiere; t < nombre_; ++t)
            futurs_.push_back(QtConcurrent::run([this, t, travail]() {
                try {
                    travail(t);
                } catch (...) {
                    erreurs_[t] = std::current_exception();
                }
            }));
    }

    // Every slice, the first one on the calling thread; waits for all of them, then passes on
    // the first failure.
    template <typename F>
    void executer(F travail)
    {
        lancer(1, travail);
        try {
            travail(0);
        } catch (...) {
            erreurs_[0] = std::current_exception();
        }
        attendre();
    }

    // Waits for every slice started, then passes on the first failure.
    void attendre()
    {
        attendre(std::nothrow);
        for (const std::exception_ptr &e : erreurs_)
            if (e)
                std::rethrow_exception(e);
    }

private:
    void attendre(std::nothrow_t)
    {
        for (QFuture<void> &f : futurs_)
            f.waitForFinished();
        futurs_.clear();
    }

    std::size_t n_, nombre_ = 1, pas_ = 0;
    std::vector<QFuture<void>> futurs_;
    std::vector<std::exception_ptr> erreurs_;
};

}  // namespace brivo::editors::sheets
