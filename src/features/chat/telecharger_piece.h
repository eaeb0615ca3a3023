#pragma once

// Opening, for an agent's file chip, an attachment a colleague sent in a conversation: found by
// name, decrypted, and handed to the desktop (its preview or its default application); a toast
// and the conversation when it cannot be found.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo::chat {

inline const QString kDeverrouiller =
    QStringLiteral("Déverrouille d’abord ta clé de chiffrement depuis la Messagerie.");
inline const QString kAucunFichier = QStringLiteral("Aucun fichier dans cette conversation.");

// Writes the bytes to a private temporary file (0700 folder, 0600 file) and opens it; the copy
// goes when the preview closes, else with the chat's other temporary copies.
QCoro::Task<void> partagerOctets(QPointer<QWidget> context, QByteArray bytes, QString name,
                                 std::optional<QString> mime = std::nullopt,
                                 std::optional<QString> sujet = std::nullopt);

// Parameters: "conversation" {"id": number, "genre": "group" or another text}, "recherche".
// Failures of the lookup reach the caller.
QCoro::Task<void> telechargerPieceMessagerie(QPointer<QWidget> context, QVariantMap parametres);

}  // namespace brivo::chat
