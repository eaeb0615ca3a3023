#include "core/session/app_session.h"

namespace brivo {

AppSession &AppSession::instance()
{
    static AppSession *session = new AppSession();
    return *session;
}

void AppSession::setUser(std::optional<UserModel> user)
{
    if (user == user_)
        return;
    user_ = std::move(user);
    emit userChanged();
}

}  // namespace brivo
