#include "features/editors/editors_drive.h"

#include "core/api/brivo_api.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_toast.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brivo::editors {

namespace {

Json corpsRestauration(Json documents, Json dossiers, Json fichiers)
{
    return {{"documents", std::move(documents)},
            {"dossiers", std::move(dossiers)},
            {"fichiers", std::move(fichiers)}};
}

Json corpsPrevenir(std::int64_t userId) { return {{"user_id", userId}}; }

const QString kRacine = QStringLiteral("__racine__");

// Made outside the coroutine: g++ 12 destroys coroutine parameters captured by a lambda twice.
std::function<QWidget *(BrivoSheet &)> constructeurDossiers(std::vector<Json> dossiers,
                                                            QStringList exclure)
{
    return [dossiers, exclure](BrivoSheet &sheet) {
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        QPointer<BrivoSheet> s(&sheet);
        l->addWidget(new BrivoLigne({.title = QStringLiteral("Racine du Drive"), .onTap = [s]() {
                                         if (s)
                                             s->close(kRacine);
                                     }}));
        for (const Json &d : dossiers) {
            const QString id = textOrNumberOf(d, "id").value_or(QString());
            if (id.isEmpty() || exclure.contains(id))
                continue;
            l->addWidget(
                new BrivoLigne({.title = textOf(d, "name").value_or(id), .onTap = [s, id]() {
                                    if (s)
                                        s->close(id);
                                }}));
        }
        return w;
    };
}

}  // namespace

QCoro::Task<void> DriveService::restaurer(Json documents, Json dossiers, Json fichiers)
{
    ActionOptions o;
    o.data = corpsRestauration(std::move(documents), std::move(dossiers), std::move(fichiers));
    co_await BrivoApi::instance().action(QStringLiteral("drive/trash"), QStringLiteral("restore"),
                                         std::move(o));
}

QCoro::Task<std::vector<Json>> DriveService::dossiers()
{
    co_return co_await BrivoApi::instance().all(QStringLiteral("drive/folders"));
}

QCoro::Task<std::optional<std::optional<QString>>> pickDriveFolder(QWidget *context,
                                                                   QStringList exclure)
{
    QPointer<QWidget> ctx(context);
    std::vector<Json> dossiers;
    try {
        dossiers = co_await DriveService::dossiers();
    } catch (const std::exception &e) {
        if (ctx)
            BrivoToast::error(ctx, BrivoApiError::from(e).display());
        co_return std::nullopt;
    }
    if (!ctx)
        co_return std::nullopt;
    const QVariant choix = co_await showBrivoSheet(ctx, constructeurDossiers(dossiers, exclure),
                                                   {.title = QStringLiteral("Déplacer vers…")});
    if (!choix.isValid())
        co_return std::nullopt;
    const QString id = choix.toString();
    co_return id == kRacine ? std::optional<QString>() : std::optional<QString>(id);
}

QCoro::Task<void> prevenirChiffrement(QWidget *context, std::int64_t userId, QString nom)
{
    QPointer<QWidget> ctx(context);
    ActionOptions o;
    o.data = corpsPrevenir(userId);
    try {
        const HttpResponse r = co_await BrivoApi::instance().action(
            QStringLiteral("chiffrement"), QStringLiteral("prevenir"), std::move(o));
        if (!ctx)
            co_return;
        const QString statut = r.json ? textOf(*r.json, "statut").value_or(QString()) : QString();
        if (statut == QLatin1String("deja_active"))
            BrivoToast::show(ctx, nom
                                      + QStringLiteral(" vient d’activer son chiffrement : "
                                                       "actualise pour le choisir."));
        else if (statut == QLatin1String("deja_prevenu"))
            BrivoToast::show(ctx, nom + QStringLiteral(" a déjà été prévenu aujourd’hui."));
        else
            BrivoToast::success(ctx,
                                nom
                                    + QStringLiteral(" est prévenu : tu pourras lui partager "
                                                     "dès qu’il aura activé son chiffrement."),
                                true);
    } catch (const std::exception &e) {
        if (ctx)
            BrivoToast::error(ctx, BrivoApiError::from(e).display());
    }
}

}  // namespace brivo::editors
