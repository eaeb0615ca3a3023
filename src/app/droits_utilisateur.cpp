#include "app/droits_utilisateur.h"

namespace brivo {

bool peut(const UserModel &user, const QString &cle)
{
    return user.isSuperuser || user.hasPerm(cle);
}

}  // namespace brivo
