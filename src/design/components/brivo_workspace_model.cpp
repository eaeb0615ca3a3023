#include "design/components/brivo_workspace_model.h"

namespace brivo {

void BrivoWorkspaceModel::setProjets(BrivoProjets projets)
{
    if (projets == projets_)
        return;
    projets_ = std::move(projets);
    emit changed();
}

EspacesAppareilVue BrivoWorkspaceModel::espaces() const
{
    if (espaces_)
        return espaces_();
    if (espacesParDefaut_)
        return espacesParDefaut_();
    return {};
}

void BrivoWorkspaceModel::setEspaces(std::function<EspacesAppareilVue()> source)
{
    espaces_ = std::move(source);
    emit changed();
}

void BrivoWorkspaceModel::setEspacesParDefaut(std::function<EspacesAppareilVue()> source)
{
    espacesParDefaut_ = std::move(source);
    emit changed();
}

void BrivoWorkspaceModel::espacesModifies() { emit changed(); }

QString BrivoWorkspaceModel::adresseLogo(const std::optional<QString> &address) const
{
    if (adresseLogo_)
        return adresseLogo_(address);
    return address.value_or(QString());
}

QCoro::Task<void> BrivoWorkspaceModel::choisir(std::optional<std::int64_t> projet)
{
    if (!choix_)
        co_return;
    Choix choix = choix_;
    co_await choix(projet);
}

}  // namespace brivo
