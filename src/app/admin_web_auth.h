#pragma once

#include <QString>
#include <QUrl>

namespace brivo {

// Address tests and form filling for web-admin pages shown in an embedded view.
class AdminWebAuth final {
public:
    // The path holds "/admin/login" (the query does not count).
    [[nodiscard]] static bool isAdminLoginUrl(const QString &adresse);
    // The path without one trailing "/" (except "/" itself); "" when it does not parse.
    [[nodiscard]] static QString normalizePath(const QString &adresse);
    [[nodiscard]] static bool isGenericAdminHome(const QString &adresse);
    // The kept login may go only into a page of the active server itself: same scheme, host
    // and port. Checked again right before filling.
    [[nodiscard]] static bool memeOrigine(const QUrl &page, const QUrl &serveur);
    // The fixed page function that fills and submits the login form. It receives (next, email,
    // password) as call arguments: the credentials are never spliced into script text.
    [[nodiscard]] static QString fonctionRemplissage();
};

}  // namespace brivo
