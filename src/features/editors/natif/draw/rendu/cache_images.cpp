#include "features/editors/natif/draw/rendu/cache_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImageReader>
#include <QThreadPool>
#include <QUrl>

namespace brivo::draw {

CacheImages::CacheImages() : vivant_(std::make_shared<int>(0)) {}

CacheImages::~CacheImages() = default;

std::optional<QImage> CacheImages::image(const std::optional<std::string> &id, const Json &fichiers)
{
    if (!id)
        return std::nullopt;
    if (auto it = decodees_.find(*id); it != decodees_.end())
        return it->second;
    if (!fichiers.is_object())
        return std::nullopt;
    auto entree = fichiers.find(*id);
    if (entree == fichiers.end() || !entree->is_object())
        return std::nullopt;
    if (enCours_.count(*id) || echecs_.count(*id))
        return std::nullopt;
    std::string d;
    if (auto u = entree->find("dataURL"); u != entree->end())
        d = u->is_string() ? u->get<std::string>() : u->dump();
    const std::size_t virgule = d.find(',');
    if (d.rfind("data:", 0) != 0 || virgule == std::string::npos)
        return std::nullopt;
    enCours_.insert(*id);
    const std::string entete = d.substr(5, virgule - 5);
    const QByteArray charge = QByteArray::fromStdString(d.substr(virgule + 1));
    QByteArray octets;
    bool ok = true;
    if (entete.size() >= 7 && entete.compare(entete.size() - 7, 7, ";base64") == 0) {
        auto res = QByteArray::fromBase64Encoding(charge, QByteArray::AbortOnBase64DecodingErrors);
        ok = bool(res);
        octets = *res;
    } else {
        octets = QUrl::fromPercentEncoding(charge).toUtf8();
    }
    if (!ok || octets.isEmpty()) {
        enCours_.erase(*id);
        echecs_.insert(*id);
        return std::nullopt;
    }
    // The result comes back on the application's thread, where the cache lives and dies: the
    // weak token tells there whether the cache is still alive.
    std::weak_ptr<int> vivant = vivant_;
    const std::string cle = *id;
    QThreadPool::globalInstance()->start([vivant, cle, octets = std::move(octets), this]() {
        QBuffer tampon;
        tampon.setData(octets);
        tampon.open(QIODevice::ReadOnly);
        QImageReader lecteur(&tampon);
        lecteur.setAllocationLimit(kLimiteAllocationMo);
        QImage image = lecteur.read();
        if (!image.isNull())
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, vivant, cle, image = std::move(image)]() mutable {
                if (!vivant.expired())
                    terminer(cle, std::move(image));
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

void CacheImages::terminer(const std::string &id, QImage image)
{
    enCours_.erase(id);
    if (image.isNull()) {
        echecs_.insert(id);
        return;
    }
    decodees_[id] = std::move(image);
    ++generation_;
    if (quandPrete)
        quandPrete();
}

void CacheImages::liberer()
{
    decodees_.clear();
    ++generation_;
}

}  // namespace brivo::draw
