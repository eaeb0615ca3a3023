#include "features/setup/navigateur_systeme.h"

#include <QDesktopServices>

namespace brivo::setup {

namespace {

NavigateurSysteme::Ouvreur &ouvreur()
{
    static NavigateurSysteme::Ouvreur o;
    return o;
}

}  // namespace

bool NavigateurSysteme::ouvrir(const QUrl &url)
{
    // Only web pages leave through here.
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return false;
    if (ouvreur())
        return ouvreur()(url);
    return QDesktopServices::openUrl(url);
}

void NavigateurSysteme::setOuvreur(Ouvreur o) { ouvreur() = std::move(o); }

}  // namespace brivo::setup
