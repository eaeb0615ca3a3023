#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace brivo {

// Bounds of the image cache.
struct LimitesImages {
    std::int64_t memoireOctets = 96LL << 20;  // decoded images kept in memory
    std::int64_t maxPixels = 40'000'000;      // refused above, before decoding
    std::int64_t maxOctets = 20LL << 20;      // download or file refused above
    std::int64_t dureeEchecMs = 60'000;       // a failure is remembered this long
};

// Network images (photos, logos, Markdown images) loaded once and shared: decoded off the UI
// thread, kept in memory (least recently used first out, bounded in bytes) and on disk under
// the cache folder. Only http and https addresses are loaded; the bearer token of the active
// server goes to that server's origin only. A failed address is not asked again for a while.
class BrivoImageCache final : public QObject {
    Q_OBJECT
public:
    using Limites = LimitesImages;

    // The image, or why there is none.
    struct Resultat {
        QImage image;
        QString erreur;
        [[nodiscard]] bool ok() const { return !image.isNull(); }
    };
    using Rappel = std::function<void(const Resultat &)>;

    // `dossier`: the disk cache folder; empty gives "brivo_images" in the cache location.
    explicit BrivoImageCache(QString dossier = {}, Limites limites = {}, QObject *parent = nullptr);
    ~BrivoImageCache() override;

    static BrivoImageCache &instance();
    // Installs another cache (tests); nullptr goes back to the process-wide one.
    static void setInstance(BrivoImageCache *cache);

    // Loads an address. The callback runs at once when the answer is known (in memory, or a
    // recent failure), else later on the UI thread; never when `contexte` is gone by then.
    void charger(const QString &adresse, QObject *contexte, Rappel rappel);
    // The decoded image; throws BrivoApiError when it cannot be had.
    QCoro::Task<QImage> image(QString adresse);

    // The decoded image when it is in memory (marks it as recently used).
    [[nodiscard]] std::optional<QImage> enMemoire(const QString &adresse);
    [[nodiscard]] std::int64_t octetsEnMemoire() const { return octets_; }
    [[nodiscard]] QString dossier() const { return dossier_; }
    // The disk file of an address: a digest of the address, never the address itself.
    [[nodiscard]] QString fichierDe(const QString &adresse) const;
    [[nodiscard]] static bool adresseAcceptee(const QString &adresse);

    static inline const QString kAdresseRefusee =
        QStringLiteral("Adresse d’image non prise en charge.");
    static inline const QString kTropGrande = QStringLiteral("Image trop grande.");
    static inline const QString kIllisible = QStringLiteral("Image illisible.");
    static inline const QString kIntrouvable = QStringLiteral("Image introuvable (code %1).");
    static inline const QString kReseau = QStringLiteral("Image injoignable.");

private:
    struct Attente {
        QPointer<QObject> contexte;
        bool sansContexte = false;
        Rappel rappel;
    };
    struct Entree {
        QImage image;
        std::int64_t octets = 0;
        std::list<QString>::iterator position;
    };
    struct Echec {
        std::int64_t depuisMs = 0;
        QString erreur;
    };

    [[nodiscard]] std::optional<Resultat> connu(const QString &adresse);
    QCoro::Task<void> telecharger(QString adresse);
    QCoro::Task<Resultat> depuisReseau(QString adresse);
    void retenir(const QString &adresse, const QImage &image);
    void terminer(const QString &adresse, const Resultat &resultat);

    QString dossier_;
    Limites limites_;
    QNetworkAccessManager *reseau_;
    QHash<QString, std::vector<Attente>> enCours_;
    QHash<QString, Entree> memoire_;
    std::list<QString> recents_;  // most recent first
    std::int64_t octets_ = 0;
    QHash<QString, Echec> echecs_;
};

}  // namespace brivo
