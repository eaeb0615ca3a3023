#include "runner/vision_photo.h"

#include "runner/detourage_objet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPainter>
#include <QUuid>

#define ZX_USE_UTF8 1  // the texts of results as UTF-8
#include <ZXing/ReadBarcode.h>
#include <tesseract/baseapi.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <set>

namespace brivo::runner {

namespace {
Q_LOGGING_CATEGORY(lcVision, "brivo.runner.vision")

const QString kIllisible = QStringLiteral("Photo illisible.");
const QString kEcriture = QStringLiteral("Écriture de la photo impossible.");
const QString kRecadrage = QStringLiteral("Recadrage impossible.");

// A folder of this user's only: a real directory (not a link), owned by the user, 0700.
bool prive(const QString &chemin)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(chemin).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

QStringList lireTextes(const QImage &image)
{
    QStringList textes;
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY) != 0) {
        qCWarning(lcVision) << "lecture des textes indisponible";
        return textes;
    }
    const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
    api.SetImage(gris.constBits(), gris.width(), gris.height(), 1, int(gris.bytesPerLine()));
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0)
        return textes;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return textes;
    do {
        std::unique_ptr<char[]> ligne(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!ligne)
            continue;
        const QString t = QString::fromUtf8(ligne.get()).trimmed();
        if (!t.isEmpty())
            textes << t;
    } while (textes.size() < BrivoVisionPhoto::kTextesMax && it->Next(tesseract::RIL_TEXTLINE));
    api.End();
    return textes.mid(0, BrivoVisionPhoto::kTextesMax);
}

ChannelList lireCodes(const QImage &image)
{
    const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Results trouves =
        ZXing::ReadBarcodes(ZXing::ImageView(gris.constBits(), gris.width(), gris.height(),
                                             ZXing::ImageFormat::Lum, int(gris.bytesPerLine())),
                            hints);
    ChannelList codes;
    std::set<std::string> vus;
    for (const ZXing::Result &r : trouves) {
        const std::string valeur = r.text();
        if (!r.isValid() || valeur.empty() || !vus.insert(valeur).second)
            continue;
        codes.push_back(
            ChannelMap{{QStringLiteral("valeur"), QString::fromStdString(valeur)},
                       {QStringLiteral("type"), QString::fromLatin1(ZXing::ToString(r.format()))}});
    }
    return codes;
}

double nombre(const ChannelMap &m, const char *cle, bool &ok)
{
    const ChannelValue *v = m.find(QString::fromLatin1(cle));
    ok = ok && v && v->isNumber();
    return (v && v->isNumber()) ? v->toDouble() : 0.0;
}
}  // namespace

BrivoVisionPhoto &BrivoVisionPhoto::partage()
{
    static BrivoVisionPhoto *v = new BrivoVisionPhoto;  // lives until the process ends
    return *v;
}

BrivoVisionPhoto::BrivoVisionPhoto()
{
    travail_ = new QObject;
    travail_->moveToThread(&fil_);
    fil_.setObjectName(QStringLiteral("brivo.vision_photo"));
    fil_.start();
}

BrivoVisionPhoto::~BrivoVisionPhoto()
{
    QMetaObject::invokeMethod(
        travail_, [t = travail_]() { delete t; }, Qt::BlockingQueuedConnection);
    fil_.quit();
    fil_.wait();
}

void BrivoVisionPhoto::enregistrer(BinaryMessenger *messagerie)
{
    MethodChannel(kCanal, messagerie)
        .setMethodCallHandler([](MethodCall appel, MethodReply reponse) {
            partage().traiter(std::move(appel), std::move(reponse));
        });
}

void BrivoVisionPhoto::traiter(MethodCall appel, MethodReply reponse)
{
    if (appel.method != QLatin1String("analyser") && appel.method != QLatin1String("rendre"))
        return reponse.notImplemented();
    QObject *principal = QCoreApplication::instance();
    QMetaObject::invokeMethod(travail_, [appel = std::move(appel), reponse, principal]() {
        static const ChannelMap vide;
        const ChannelMap &a = appel.arguments.isMap() ? appel.arguments.toMap() : vide;
        MethodResult r;
        try {
            if (appel.method == QLatin1String("analyser")) {
                const ChannelValue *c = a.find(QStringLiteral("chemin"));
                r = MethodResult(analyser((c && c->isString()) ? c->toString() : QString()));
            } else {
                r = MethodResult(rendre(a));
            }
        } catch (const ErreurPhoto &e) {
            r = MethodResult::error(QStringLiteral("photo"), e.message);
        } catch (const std::exception &e) {
            r = MethodResult::error(QStringLiteral("photo"), QString::fromUtf8(e.what()));
        }
        QMetaObject::invokeMethod(
            principal, [reponse, r]() { reponse.send(r); }, Qt::QueuedConnection);
    });
}

QImage BrivoVisionPhoto::charger(const QString &chemin, int cote)
{
    QImageReader lecteur(chemin);
    lecteur.setAutoTransform(true);  // upright, whatever orientation the file records
    if (!lecteur.canRead())
        throw ErreurPhoto{kIllisible};
    QSize taille = lecteur.size();
    if (taille.isValid()) {
        // The orientation may swap the sides: the longer one is bounded either way.
        if (taille.width() > cote || taille.height() > cote)
            lecteur.setScaledSize(taille.scaled(cote, cote, Qt::KeepAspectRatio));
    }
    QImage image = lecteur.read();
    if (image.isNull())
        throw ErreurPhoto{kIllisible};
    if (image.width() > cote || image.height() > cote)
        image = image.scaled(cote, cote, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QString BrivoVisionPhoto::dossier()
{
    const QString d = QDir::temp().filePath(QStringLiteral("brivo_photos"));
    ::mkdir(QFile::encodeName(d).constData(), 0700);
    if (prive(d))
        return d;
    // Taken by someone else, or opened to others: a fresh private folder instead.
    QByteArray modele = QFile::encodeName(d) + "-XXXXXX";
    if (::mkdtemp(modele.data()))
        return QFile::decodeName(modele);
    throw ErreurPhoto{kEcriture};
}

QString BrivoVisionPhoto::ecrireJpeg(const QImage &image, double qualite, const QString &prefixe)
{
    const QString chemin = dossier() + QLatin1Char('/') + prefixe + QLatin1Char('-')
                           + QUuid::createUuid().toString(QUuid::WithoutBraces)
                           + QStringLiteral(".jpg");
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ErreurPhoto{kEcriture};
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QImageWriter w(&f, "jpeg");
    w.setQuality(int(std::lround(std::clamp(qualite, 0.0, 1.0) * 100)));
    if (!w.write(image.convertToFormat(QImage::Format_RGB32))) {
        f.remove();
        throw ErreurPhoto{kEcriture};
    }
    return chemin;
}

ChannelMap BrivoVisionPhoto::analyser(const QString &chemin)
{
    const QImage image = charger(chemin, kCoteAnalyse);
    ChannelMap r;
    r.insert(QStringLiteral("base"), ecrireJpeg(image, 0.9, QStringLiteral("base")));
    r.insert(QStringLiteral("largeur"), image.width());
    r.insert(QStringLiteral("hauteur"), image.height());
    ChannelList textes;
    for (const QString &t : lireTextes(image))
        textes.emplace_back(t);
    r.insert(QStringLiteral("textes"), std::move(textes));
    r.insert(QStringLiteral("codes"), lireCodes(image));
    const auto cadre = [](const QRectF &c) {
        return ChannelMap{{QStringLiteral("x"), c.x()},
                          {QStringLiteral("y"), c.y()},
                          {QStringLiteral("l"), c.width()},
                          {QStringLiteral("h"), c.height()}};
    };
    // The object, lifted off its background: its frame, and the photo with the rest white;
    // else what stands out, framed, without a cut-out.
    if (const std::optional<DetourageObjet::Resultat> objet =
            DetourageObjet::actuel().trouver(image)) {
        r.insert(QStringLiteral("cadre"), cadre(objet->cadre));
        if (const QImage detoure = surFondBlanc(image, objet->masque); !detoure.isNull())
            r.insert(QStringLiteral("detoure"),
                     ecrireJpeg(detoure, 0.9, QStringLiteral("detoure")));
    } else if (const std::optional<QRectF> saillant = cadreParSaillance(image)) {
        r.insert(QStringLiteral("cadre"), cadre(*saillant));
    }
    return r;
}

QString BrivoVisionPhoto::rendre(const ChannelMap &a)
{
    const ChannelValue *source = a.find(QStringLiteral("source"));
    const ChannelValue *rot = a.find(QStringLiteral("rotation"));
    const ChannelValue *tv = a.find(QStringLiteral("taille"));
    const ChannelValue *qv = a.find(QStringLiteral("qualite"));
    const int rotation = (rot && rot->isInt()) ? int(rot->toInt() & 3) : 0;
    const int taille = (tv && tv->isInt()) ? int(std::clamp<qint64>(tv->toInt(), 256, 3000)) : 1600;
    const double qualite = (qv && qv->isNumber()) ? qv->toDouble() : 0.88;
    QImage image =
        charger((source && source->isString()) ? source->toString() : QString(), kCoteRendu);
    if (rotation != 0)
        image = image.transformed(QTransform().rotate(90.0 * rotation));  // clockwise on screen
    const double W = image.width(), H = image.height();
    QRectF cadre(0, 0, W, H);
    if (const ChannelValue *c = a.find(QStringLiteral("cadre")); c && c->isMap()) {
        bool ok = true;
        const double x = nombre(c->toMap(), "x", ok), y = nombre(c->toMap(), "y", ok),
                     l = nombre(c->toMap(), "l", ok), h = nombre(c->toMap(), "h", ok);
        if (ok)
            cadre = QRectF(x * W, y * H, l * W, h * H);
    }
    const double cote = std::max(cadre.width(), cadre.height());
    if (!(cote > 0))
        throw ErreurPhoto{kRecadrage};
    const QRectF carre(cadre.center().x() - cote / 2, cadre.center().y() - cote / 2, cote, cote);
    const double s = std::min(taille / cote, 1.0);
    const int pixels = int(std::lround(cote * s));
    QImage sortie(pixels, pixels, QImage::Format_RGB32);
    if (sortie.isNull())
        throw ErreurPhoto{kRecadrage};
    sortie.fill(Qt::white);  // beyond the photo, white
    {
        QPainter p(&sortie);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(s, s);
        p.translate(-carre.topLeft());
        p.drawImage(QPointF(0, 0), image);
    }
    return ecrireJpeg(sortie, qualite, QStringLiteral("photo"));
}

}  // namespace brivo::runner
