#pragma once

// Two small sheets that pick one record of a REST resource by searching it: the generic
// reference picker of reference fields, and the company chooser that can create a company
// from the typed text.

#include "core/api/brivo_api.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

// How a reference field finds its records.
struct BrivoRef {
    QString resource;                            // e.g. "billing/clients"
    std::function<QString(const Json &)> label;  // the text shown for a record
    ApiQuery query;                              // added to every search
};

// Searches the reference's resource (first page of 50) and completes with the tapped record,
// or none when the sheet is closed.
QCoro::Task<std::optional<Json>> pickBrivoRef(QWidget *context, BrivoRef ref, QString title);

// Searches "crm/societes" (first page of 20, 250 ms after typing) and completes with the
// chosen record, or with the one `create` made from the trimmed text.
QCoro::Task<std::optional<Json>> choisirFiche(
    QWidget *context, std::function<QString(const Json &)> title,
    std::function<QString(const Json &)> subtitle,
    std::function<QCoro::Task<std::optional<Json>>(QString)> create);

namespace texts {
inline const QString kRechercher = QStringLiteral("Rechercher");
inline const QString kRattacher = QStringLiteral("Rattacher à une entreprise");
inline const QString kPlaceholderFiche = QStringLiteral("Tape un nom, une société ou un e-mail…");
inline const QString kAucuneFicheCorrespond = QStringLiteral("Aucune fiche ne correspond");
inline const QString kAucuneFiche = QStringLiteral("Aucune fiche pour l’instant");
}  // namespace texts

}  // namespace brivo
