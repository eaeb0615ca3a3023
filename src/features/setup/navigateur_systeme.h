#pragma once

#include <QUrl>

#include <functional>

namespace brivo::setup {

// Opens an address in the system's browser and tells whether it opened; tests replace it.
class NavigateurSysteme final {
public:
    NavigateurSysteme() = delete;
    using Ouvreur = std::function<bool(const QUrl &)>;

    static bool ouvrir(const QUrl &url);
    // Nothing: the desktop's own opener.
    static void setOuvreur(Ouvreur ouvreur);
};

}  // namespace brivo::setup
