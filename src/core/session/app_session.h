#pragma once

#include <QObject>
#include <optional>

#include "core/session/user_model.h"

namespace brivo {

// Publishes the signed-in user; nullopt means nobody is signed in.
class AppSession final : public QObject {
    Q_OBJECT
public:
    static AppSession &instance();

    [[nodiscard]] const std::optional<UserModel> &user() const { return user_; }
    // Sign-in, session restore, profile refresh and sign-out all go through here.
    void setUser(std::optional<UserModel> user);

signals:
    void userChanged();

private:
    AppSession() = default;
    std::optional<UserModel> user_;
};

}  // namespace brivo
