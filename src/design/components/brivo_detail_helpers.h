#pragma once

// Small helpers of detail screens: status badges from a status table, the business status
// table, server HTML as plain text, opening addresses in the system's applications, and
// server PDFs in the system preview.

#include "core/json/brivo_json.h"
#include "design/components/brivo_button.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace brivo {

using StatusTable = std::map<QString, std::pair<QString, BrivoTone>>;

// A badge for a status value: the table's label and tone, else the value (or "—"), neutral.
[[nodiscard]] BrivoBadge *statusBadge(const std::optional<Json> &value, const StatusTable &table);
// The label and tone statusBadge shows.
[[nodiscard]] std::pair<QString, BrivoTone> statusLook(const std::optional<Json> &value,
                                                       const StatusTable &table);

struct StatutMetier {
    QString value;
    QString label;
    BrivoTone tone = BrivoTone::Neutral;
    QString explanation;
};

// One status of the business table ("billing.facture", "payee"); unknown ones fall back to
// a neutral status named by the value.
[[nodiscard]] StatutMetier statutMetier(const QString &domain, const std::optional<Json> &value);
// The values of a domain in table order (empty for an unknown domain).
[[nodiscard]] std::vector<StatutMetier> statutsMetier(const QString &domain);
[[nodiscard]] QStringList domainesMetier();

// Server HTML as plain text: block ends as new lines, list items as "• ", tags dropped, the
// common entities decoded, at most one empty line between blocks.
[[nodiscard]] QString brivoPlainText(const std::optional<QString> &html);

// Opens addresses in the system's applications; a failure is told by an error toast.
class BrivoLaunch final {
public:
    // Only http and https addresses are opened; anything else is refused with the toast.
    static QCoro::Task<> url(QWidget *context, QString address);
    static QCoro::Task<> mail(QWidget *context, QString address,
                              std::optional<QString> subject = {});
    static QCoro::Task<> call(QWidget *context, QString number);
    static QCoro::Task<> map(QWidget *context, QString postalAddress);

    [[nodiscard]] static QUrl mailUrl(const QString &address,
                                      const std::optional<QString> &subject);
    [[nodiscard]] static QUrl callUrl(const QString &number);
    [[nodiscard]] static QUrl mapUrl(const QString &postalAddress);
    // What a failure says: "Impossible d’ouvrir le téléphone." for tel:, else "… ce lien.".
    [[nodiscard]] static QString echec(const QUrl &url);

    // The system opener (QDesktopServices); tests put their own.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);

private:
    static QCoro::Task<> go(QWidget *context, QUrl url);
};

// Downloads the resource's PDF action into a private temporary folder and opens it in the
// system preview; the folder goes away after the preview has been handed the file.
QCoro::Task<> openBrivoPdf(QWidget *context, QString resource, QString id, QString fileName,
                           QString action = QStringLiteral("pdf"));

// A file name for the preview folder: "/", "\" and ":" become "_", and nothing can name a
// parent folder.
[[nodiscard]] QString nomFichierApercu(const QString &fileName);

// Where the preview of a PDF opens (the system preview by default); tests put their own.
using ApercuOpener = std::function<QCoro::Task<bool>(QString path)>;
void setApercuOpener(ApercuOpener opener);

}  // namespace brivo
