#include "design/kit/brouillon_saisie.h"

#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"

#include <QTimer>

namespace brivo {

BrouillonSaisie::BrouillonSaisie(BrivoTexteSource *source, const QString &key, QObject *parent)
    : QObject(parent), source_(source), storageKey_(cle(key))
{
    connect(source, &BrivoTexteSource::change, this, [this]() { garder(); });
    // Read after the screen had its turn to pre-fill the field.
    QPointer<BrouillonSaisie> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->charger();
    });
}

BrouillonSaisie::~BrouillonSaisie() { fermer(); }

QString BrouillonSaisie::cle(const QString &key)
{
    const std::optional<QString> &server = ActiveServerState::instance().activeServerId();
    const auto &user = AppSession::instance().user();
    return QStringLiteral("saisie.brouillon@") + server.value_or(QStringLiteral("-"))
           + QLatin1Char('#') + QString::number(user ? user->id : 0) + QLatin1Char(':') + key;
}

void BrouillonSaisie::fermer()
{
    ferme_ = true;
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
}

void BrouillonSaisie::charger()
{
    const std::optional<QString> stored = PreferencesStore::instance().string(storageKey_);
    if (ferme_ || !source_ || !stored || stored->isEmpty() || !source_->texte().isEmpty())
        return;
    dernier_ = *stored;
    source_->remplir(*stored);
}

void BrouillonSaisie::garder()
{
    if (!source_)
        return;
    const QString text = source_->texte();
    if (dernier_ && *dernier_ == text)
        return;
    dernier_ = text;
    if (text.trimmed().isEmpty())
        PreferencesStore::instance().remove(storageKey_);
    else
        PreferencesStore::instance().setString(storageKey_, text);
}

}  // namespace brivo
