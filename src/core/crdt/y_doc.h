#pragma once

// A collaborative document held by brivo_crdt, seen from App: JSON operations in, binary
// updates in and out, JSON reads, and one synchronous change stream.

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/crdt/crdt_bridge.h"
#include "core/json/brivo_json.h"

namespace brivo {

enum class YOrigine { locale, distante, annulation };

struct YChangement {
    YOrigine origine = YOrigine::locale;
};

// Operation maps for YDoc::transact, keys in the order the engine documents.
class YOp final {
public:
    YOp() = delete;
    [[nodiscard]] static Json mapSet(const QString &root, const QString &key, Json value);
    [[nodiscard]] static Json mapDelete(const QString &root, const QString &key);
    [[nodiscard]] static Json arrayInsert(int index, Json values);
    [[nodiscard]] static Json arrayDelete(int index, int len);
    [[nodiscard]] static Json xmlInsert(const QList<int> &path, int index, Json nodes);
    [[nodiscard]] static Json xmlRemove(const QList<int> &path, int index, int len);
    [[nodiscard]] static Json textInsert(const QList<int> &path, int index, const QString &text,
                                         Json attrs = nullptr);
    [[nodiscard]] static Json xmlSetAttr(const QList<int> &path, const QString &key, Json value);
    [[nodiscard]] static Json xmlRemoveAttr(const QList<int> &path, const QString &key);
};

// Entries of one map root written together by YDoc::ecrireMap, encoded as they are added:
// values go to the engine as binary values, without a JSON text.
class YEcrituresMap final {
public:
    // Sets `cle` to `valeur` (same value rules as YOp::mapSet); throws CrdtEngineError, and
    // adds nothing, for a value that cannot be written (invalid UTF-8, nested too deep).
    void poser(std::string_view cle, const Json &valeur);
    void retirer(std::string_view cle);
    // Appends the entries of `autre`, after these.
    void ajouter(YEcrituresMap &&autre);
    [[nodiscard]] std::size_t taille() const { return taille_; }
    [[nodiscard]] bool estVide() const { return taille_ == 0; }
    // The list as the engine reads it: the count, then the entries.
    [[nodiscard]] std::vector<std::uint8_t> encoder() const;

private:
    std::vector<std::uint8_t> entrees_;
    std::size_t taille_ = 0;
};

// Where a sticky position points now.
using PositionResolue = crdt::PositionResolue;

class YDoc final : public QObject {
    Q_OBJECT
public:
    // Brings up the engine bridge once per process; a second call after success does nothing.
    // A bridge failure propagates (CrdtStateError) and documents stay unavailable.
    static QCoro::Task<void> initialiser();
    [[nodiscard]] static bool estInitialise();

    // A new engine document; CrdtStateError before initialiser().
    explicit YDoc(QObject *parent = nullptr);
    ~YDoc() override;

    // Closes the change stream (fermeture() is emitted) and drops the engine reference. A
    // second call does nothing.
    void fermer();
    [[nodiscard]] bool estFerme() const { return ferme_; }

    [[nodiscard]] std::uint64_t clientId();

    // Applies the operations in one local transaction, then emits `locale`. An empty list
    // does nothing; a refusal throws CrdtEngineError and emits nothing.
    void transact(const std::vector<Json> &operations);
    // The entries in one local transaction on the map root `root`, then `locale`; an empty
    // list does nothing; a refusal throws CrdtEngineError, changes nothing and emits nothing.
    void ecrireMap(const QString &root, const YEcrituresMap &ecritures);
    // One update from a peer, then `distante`; a refusal throws and emits nothing.
    void appliquerDistante(const QByteArray &update);
    // Applies what it can in order, skipping refused updates; emits `distante` once and
    // returns the number applied.
    int appliquerDistantes(const QList<QByteArray> &updates);

    [[nodiscard]] QByteArray etatComplet(const std::optional<QByteArray> &vecteur = std::nullopt);
    [[nodiscard]] QByteArray vecteurEtat();
    // Updates made here (transact, undo, redo) since the last call, oldest first.
    [[nodiscard]] QList<QByteArray> prendreLocales();

    [[nodiscard]] Json lireMap(const QString &root);
    [[nodiscard]] Json lireArray(const QString &root);
    [[nodiscard]] Json lireXml();
    [[nodiscard]] QStringList cles(const QString &root);
    // Null when the key is absent.
    [[nodiscard]] Json lireValeur(const QString &root, const QString &key);
    // The entries of the map root `root` written since the state `vecteur` (a vecteurEtat()),
    // and how many entries it holds: a key deleted since then shows only in `taille`.
    struct LectureMap {
        Json entrees = Json::object();
        std::size_t taille = 0;
    };
    [[nodiscard]] LectureMap lireMapDepuis(const QString &root, const QByteArray &vecteur);

    // An opaque anchor at `offset` in the text node at `path` of "default", or null on any
    // failure.
    [[nodiscard]] Json positionCollante(const QList<int> &path, int offset);
    [[nodiscard]] std::optional<PositionResolue> resoudre(const Json &position);
    // The same anchor without reading the tree first: `path` may also name an element (the
    // anchor is then among its children); null on any failure.
    [[nodiscard]] Json positionCollanteDirecte(const QList<int> &path, int offset);

    // Roots named such as "xml:default" or "map:meta"; steps merge within 500 ms.
    void initialiserAnnulation(const QStringList &roots);
    void couperAnnulation();
    bool annuler();
    bool retablir();
    [[nodiscard]] bool peutAnnuler();
    [[nodiscard]] bool peutRetablir();

signals:
    void changement(brivo::YChangement changement);
    void fermeture();

private:
    [[nodiscard]] crdt::Bytes appeler(crdt::CrdtFunction function, crdt::FfiWriter arguments);
    [[nodiscard]] crdt::FfiWriter avecDocument();
    [[nodiscard]] Json lireRacine(const QString &root, const char *kind);
    void emettre(YOrigine origine);

    CrdtHandle handle_;
    bool ferme_ = false;
};

}  // namespace brivo

Q_DECLARE_METATYPE(brivo::YChangement)
