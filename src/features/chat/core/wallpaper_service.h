#pragma once

// The background image of each conversation: kept on the service, cached on disk and in
// memory, revalidated once per run. Files and version keys are scoped per server and user and
// removed when the chat is wiped; the image address gets the session's credentials only when it
// is on the active server's own origin.

#include "features/chat/core/conv_key.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo::chat {

class WallpaperService final : public QObject {
    Q_OBJECT
public:
    static WallpaperService &instance();

    QCoro::Task<std::optional<QByteArray>> load(ConvKey key);
    [[nodiscard]] int revision(ConvKey key) const { return revisions_.value(key, 0); }
    // Throws the HTTP client's error; nothing local changes then.
    QCoro::Task<void> save(ConvKey key, QByteArray image);
    QCoro::Task<void> remove(ConvKey key);
    QCoro::Task<void> _revalider(ConvKey key);
    // Forgets the memory copies and deletes the files and keys of the current scope.
    void wipe();

    // The image of an address given by the service: with the session's credentials only on
    // the active server's own origin.
    static QCoro::Task<QByteArray> _image(QString address);
    [[nodiscard]] static QString _endpoint(ConvKey key);
    [[nodiscard]] static std::optional<QString> _fichier(ConvKey key);
    [[nodiscard]] static std::optional<QString> _cleVersion(ConvKey key);

signals:
    void revisionChanged(brivo::chat::ConvKey key, int revision);

private:
    WallpaperService() = default;
    void ecrireLocal(ConvKey key, const QByteArray &bytes, const std::optional<QString> &version);
    void effacerLocal(ConvKey key);
    void signaler(ConvKey key);

    QHash<ConvKey, QByteArray> cache_;
    QSet<ConvKey> revalides_;
    QHash<ConvKey, int> revisions_;
};

}  // namespace brivo::chat
