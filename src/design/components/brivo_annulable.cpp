#include "design/components/brivo_annulable.h"

#include "core/api/brivo_api_error.h"
#include "design/components/brivo_toast.h"
#include "design/kit/overlay_host.h"
#include "design/kit/screen_task.h"

#include <QPointer>

#include <exception>

namespace brivo {

namespace {

QString texteErreur(std::exception_ptr error, const QString &parDefaut)
{
    const QString texte = BrivoApiError::from(std::move(error)).display();
    return texte.isEmpty() ? parDefaut : texte;
}

}  // namespace

QCoro::Task<bool> BrivoAnnulable::executer(QWidget *context, GesteAnnulable::Action annuler,
                                           GesteAnnulable::Action action, QString libelle,
                                           QString messageSucces)
{
    const QPointer<QWidget> ctx(context);
    std::exception_ptr echec;
    try {
        if (!action)
            throw BrivoApiError(0, QString(), QString());
        co_await action();
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        if (ctx)
            BrivoToast::error(ctx, texteErreur(echec, kEchecAction));
        co_return false;
    }

    Geste geste = BrivoAnnulation::instance().inscrire(std::move(libelle), std::move(annuler),
                                                       std::move(action));
    if (ctx) {
        const QPointer<QWidget> overlay(OverlayHost::of(ctx));
        BrivoToastOptions options;
        options.tone = BrivoTone::Success;
        options.durationMs = BrivoToast::kActionDurationMs;
        options.action = BrivoToastAction{kAnnuler, [geste, overlay]() {
                                              QCoro::Task<> task =
                                                  annulerDepuisToast(geste, overlay);
                                              launch(overlay, std::move(task));
                                          }};
        BrivoToast::show(ctx, messageSucces, std::move(options));
    }
    co_return true;
}

QCoro::Task<> BrivoAnnulable::annulerDepuisToast(Geste geste, QPointer<QWidget> overlay)
{
    std::exception_ptr echec;
    try {
        // Whatever it answers, nothing more is shown: a gesture already undone is no error.
        (void)co_await BrivoAnnulation::instance().annulerGeste(std::move(geste));
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec && overlay)
        BrivoToast::error(overlay, texteErreur(echec, kEchecAnnulation));
}

}  // namespace brivo
