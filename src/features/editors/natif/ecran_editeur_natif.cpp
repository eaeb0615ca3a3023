#include "features/editors/natif/ecran_editeur_natif.h"

#include "core/api/brivo_api.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "features/editors/natif/cadre_editeur.h"
#include "features/editors/natif/docs/vue_docs.h"
#include "features/editors/natif/editeur_docs.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brivo::editors {

QWidget *ecranEditeurNatif(EditorItem item, std::optional<QString> depuisDrive)
{
    Q_UNUSED(depuisDrive);  // the import of a drive file comes with each kind's editor
    std::unique_ptr<EditeurNatif> editeur;
    if (item.kind == EditorKind::docs)
        editeur = std::make_unique<EditeurDocs>();
    else
        editeur = std::make_unique<EditeurBientot>();
    return new CadreEditeur(std::move(item), std::move(editeur));
}

namespace {

// Made outside the coroutines: g++ 12 destroys coroutine parameters captured by a lambda twice.
Route routeDe(QString nom, std::function<QWidget *()> fabrique)
{
    Route route;
    route.name = std::move(nom);
    route.build = [fabrique](const QVariant &) { return fabrique(); };
    return route;
}

std::function<QWidget *()> fabriqueEditeur(EditorItem item)
{
    return [item]() { return ecranEditeurNatif(item); };
}

}  // namespace

QCoro::Task<void> pousserEcran(QWidget *context, QString nom, std::function<QWidget *()> fabrique)
{
    Navigator *nav = context ? Navigator::of(context) : nullptr;
    if (!nav)
        co_return;
    co_await nav->push(routeDe(std::move(nom), std::move(fabrique)));
}

QCoro::Task<void> openCollaborativeEditor(QWidget *context, EditorItem item)
{
    co_await pousserEcran(context, QStringLiteral("editeur/") + item.id(),
                          fabriqueEditeur(std::move(item)));
}

EcranDocumentLien::EcranDocumentLien(EditorKind kind, QString id, QWidget *parent)
    : QWidget(parent), kind_(kind), id_(std::move(id))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new BrivoSpinner, 0, Qt::AlignCenter);
    launch(this, charger());
}

QCoro::Task<void> EcranDocumentLien::charger()
{
    ScreenGuard guard(this);
    QWidget *vue = nullptr;
    try {
        const Json row = co_await guard(BrivoApi::instance().get(infos(kind_).resource, id_));
        vue = ecranEditeurNatif(EditorItem::from(kind_, row));
    } catch (const BrivoApiError &e) {
        vue = brivoErrorState(e.display());
    }
    QLayoutItem *ancien = layout()->takeAt(0);
    delete ancien->widget();
    delete ancien;
    layout()->addWidget(vue);
}

}  // namespace brivo::editors
