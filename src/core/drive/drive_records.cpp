#include "core/drive/drive_records.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace brivo::drive {

namespace lecture {

namespace {

const Json *premier(const Json &json, std::initializer_list<std::string_view> keys)
{
    return firstMember(json, keys);
}

[[noreturn]] void echec(std::initializer_list<std::string_view> keys, const char *what)
{
    throw DriveFormatError(std::string("champ \"") + std::string(*keys.begin()) + "\" : " + what);
}

}  // namespace

std::int64_t entierRequis(const Json &json, std::initializer_list<std::string_view> keys)
{
    const Json *v = premier(json, keys);
    if (!v || !v->is_number_integer()) {
        echec(keys, "entier attendu");
    }
    return v->get<std::int64_t>();
}

std::optional<std::int64_t> entierOuNull(const Json &json,
                                         std::initializer_list<std::string_view> keys)
{
    const Json *v = premier(json, keys);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_number_integer()) {
        echec(keys, "entier attendu");
    }
    return v->get<std::int64_t>();
}

std::optional<std::int64_t> nombreOuNull(const Json &json,
                                         std::initializer_list<std::string_view> keys)
{
    const Json *v = premier(json, keys);
    if (!v) {
        return std::nullopt;
    }
    const auto n = truncated(*v);
    if (!n) {
        echec(keys, "nombre attendu");
    }
    return n;
}

std::int64_t nombre(const Json &json, std::initializer_list<std::string_view> keys,
                    std::int64_t defaut)
{
    return nombreOuNull(json, keys).value_or(defaut);
}

QString texte(const Json &json, std::initializer_list<std::string_view> keys, const QString &defaut)
{
    const Json *v = premier(json, keys);
    return v ? asText(*v) : defaut;
}

std::optional<QString> texteOuNull(const Json &json, std::initializer_list<std::string_view> keys)
{
    const Json *v = premier(json, keys);
    if (!v) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        echec(keys, "texte attendu");
    }
    return qs(v->get<std::string>());
}

std::optional<bool> booleenOuNull(const Json &json, std::string_view key)
{
    const Json *v = member(json, key);
    if (!v || v->is_null()) {
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        throw DriveFormatError(std::string("champ \"") + std::string(key) + "\" : booléen attendu");
    }
    return v->get<bool>();
}

QDateTime date(const Json &json, std::initializer_list<std::string_view> keys)
{
    const Json *v = premier(json, keys);
    if (v) {
        const QDateTime d = QDateTime::fromString(asText(*v), Qt::ISODateWithMs);
        if (d.isValid()) {
            return d.toLocalTime();
        }
    }
    return QDateTime::currentDateTime();
}

}  // namespace lecture

using namespace lecture;

namespace {

std::vector<DriveMap> listeDeMaps(const Json &json, std::string_view key)
{
    std::vector<DriveMap> out;
    const Json *v = member(json, key);
    if (!v || v->is_null()) {
        return out;
    }
    if (!v->is_array()) {
        throw DriveFormatError(std::string("champ \"") + std::string(key) + "\" : liste attendue");
    }
    for (const Json &e : *v) {
        if (!e.is_object()) {
            throw DriveFormatError(std::string("champ \"") + std::string(key)
                                   + "\" : élément non objet");
        }
        DriveMap map;
        for (auto it = e.begin(); it != e.end(); ++it) {
            map.emplace(it.key(), it.value());
        }
        out.push_back(std::move(map));
    }
    return out;
}

std::optional<QString> texteNonVide(const Json &json, std::string_view key)
{
    const Json *v = member(json, key);
    if (v && v->is_string() && !v->get<std::string>().empty()) {
        return qs(v->get<std::string>());
    }
    return std::nullopt;
}

const Json &sousObjet(const Json &json, std::string_view key)
{
    static const Json vide = Json::object();
    const Json *v = member(json, key);
    return v && v->is_object() ? *v : vide;
}

}  // namespace

QString DrivePersonne::prenomDe(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        return QStringLiteral("un collègue");
    }
    if (t.contains(u'@') && !t.contains(u' ')) {
        t = t.left(t.indexOf(u'@'));
    }
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    const QStringList pieces = t.split(blancs, Qt::SkipEmptyParts);
    if (!pieces.isEmpty() && !pieces.first().isEmpty()) {
        return pieces.first();
    }
    return text.trimmed();
}

std::optional<DrivePersonne> DrivePersonne::lire(const Json &value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    DrivePersonne p;
    p.nom = texte(value, {"nom"}).trimmed();
    p.initiales = texte(value, {"initiales"});
    p.photo = texteNonVide(value, "photo");
    return p;
}

std::vector<DrivePersonne> DrivePersonne::liste(const Json &value)
{
    std::vector<DrivePersonne> out;
    if (!value.is_array()) {
        return out;
    }
    for (const Json &e : value) {
        if (auto p = lire(e)) {
            out.push_back(std::move(*p));
        }
    }
    return out;
}

std::optional<DriveProjetBadge> DriveProjetBadge::lire(const Json &value)
{
    if (!value.is_object() || !firstMember(value, {"id"})) {
        return std::nullopt;
    }
    DriveProjetBadge b;
    b.name = texte(value, {"name"});
    b.color = texteOuNull(value, {"color"});
    b.initials = texte(value, {"initials"});
    b.logoUrl = texteNonVide(value, "logo_url");
    return b;
}

static const Json &membreOuNull(const Json &json, std::string_view key)
{
    static const Json nul;
    const Json *v = member(json, key);
    return v ? *v : nul;
}

DriveFile DriveFile::fromJson(const Json &json)
{
    if (!json.is_object()) {
        throw DriveFormatError("fichier : objet attendu");
    }
    DriveFile f;
    f.id = entierRequis(json, {"id"});
    f.name = texte(json, {"encrypted_name", "name"});
    f.nameNonce = texteOuNull(json, {"name_nonce"});
    f.ownerPublicKey = texteOuNull(json, {"owner_public_key"});
    f.mimeType = texteOuNull(json, {"mime_type"});
    f.size = nombre(json, {"file_size", "size"});
    f.folderId = entierOuNull(json, {"folder_id", "folder"});
    f.date = lecture::date(json, {"uploaded_at", "created_at"});
    f.visibility = texteOuNull(json, {"visibility"}).value_or(QStringLiteral("private"));
    f.isOwner = booleenOuNull(json, "is_owner").value_or(true);
    f.ownerEncryptedKey = texteOuNull(json, {"owner_encrypted_key", "encrypted_file_key"});
    f.ownerKeyNonce = texteOuNull(json, {"owner_key_nonce", "file_key_nonce"});
    f.fileIv = texteOuNull(json, {"file_iv"});
    f.formatChiffre = nombre(json, {"format_chiffre"}, 1);
    f.tailleUnite = nombre(json, {"taille_unite"}, 0);
    f.ownerName = texteOuNull(json, {"owner_name"});
    f.publicToken = texteOuNull(json, {"public_token"});
    f.isPublished = booleenOuNull(json, "is_published").value_or(false);
    (void)texteOuNull(json, {"public_name"});
    f.shares = listeDeMaps(json, "shares");
    f.partagesSociete = listeDeMaps(json, "partages_societe");
    f.receivedShareId = entierOuNull(json, {"received_share_id"});
    f.viaDossier = entierOuNull(json, {"via_dossier"});
    f.partageAvec = DrivePersonne::liste(membreOuNull(json, "partage_avec"));
    f.owner = DrivePersonne::lire(membreOuNull(json, "owner"));
    if (auto auteur = texteOuNull(json, {"auteur_nom"})) {
        const QString t = auteur->trimmed();
        if (!t.isEmpty()) {
            f.auteurNom = t;
        }
    }
    f.auteurId = nombreOuNull(json, {"auteur_id"});
    return f;
}

bool DriveFile::isShared() const
{
    return !shares.empty() || !partagesSociete.empty() || visibility == QStringLiteral("shared");
}

DriveFolder DriveFolder::fromJson(const Json &json)
{
    if (!json.is_object()) {
        throw DriveFormatError("dossier : objet attendu");
    }
    DriveFolder d;
    d.id = entierRequis(json, {"id"});
    d.name = texte(json, {"encrypted_name", "name"});
    d.nameNonce = texteOuNull(json, {"name_nonce"});
    d.parentId = entierOuNull(json, {"parent_id", "parent"});
    d.createdAt = lecture::date(json, {"created_at"});
    d.partageAvec = DrivePersonne::liste(membreOuNull(json, "partage_avec"));
    d.projet = DriveProjetBadge::lire(membreOuNull(json, "projet"));
    return d;
}

DriveSociete DriveSociete::fromJson(const Json &json)
{
    DriveSociete s;
    s.cle = texte(json, {"cle"}, QStringLiteral("null"));
    s.nom = texteOuNull(json, {"nom"}).value_or(QString());
    s.mere = booleenOuNull(json, "mere").value_or(false);
    s.membres = nombre(json, {"membres"});
    return s;
}

DriveUser DriveUser::fromJson(const Json &json)
{
    DriveUser u;
    u.id = entierRequis(json, {"id"});
    u.email = texteOuNull(json, {"email"}).value_or(QString());
    u.name = texteOuNull(json, {"display_name", "username"});
    u.publicKey = texteOuNull(json, {"public_key"});
    u.hasCrypto = booleenOuNull(json, "has_crypto").value_or(u.publicKey.has_value());
    u.profilePhoto = texteOuNull(json, {"profile_photo"});
    return u;
}

QString DriveUser::displayName() const { return name && !name->isEmpty() ? *name : email; }

bool DriveUser::canReceive() const { return hasCrypto && publicKey && !publicKey->isEmpty(); }

std::optional<DriveProjet> DriveProjet::depuis(const Json &value)
{
    if (!value.is_object() || !firstMember(value, {"cle"})) {
        return std::nullopt;
    }
    DriveProjet p;
    p.nom = texte(value, {"nom"});
    const Json *mere = member(value, "mere");
    p.mere = mere && mere->is_boolean() && mere->get<bool>();
    p.membres = nombre(value, {"membres"});
    return p;
}

QString DriveProjet::libellePartage() const
{
    return mere ? QStringLiteral("Partager avec toute l’Entreprise")
                : QStringLiteral("Partager avec tout le projet « ") + nom + QStringLiteral(" »");
}

DriveResume DriveResume::fromJson(const Json &json)
{
    DriveResume r;
    r.fichiers = nombre(json, {"fichiers"});
    r.octets = nombre(json, {"octets"});
    const Json &corbeille = sousObjet(json, "corbeille");
    r.corbeilleElements = nombre(corbeille, {"elements"});
    r.corbeilleOctets = nombre(corbeille, {"octets"});
    r.recus = nombre(json, {"recus"});
    const Json *recents = member(json, "recents");
    if (recents && recents->is_array()) {
        for (const Json &e : *recents) {
            r.recents.push_back(DriveFile::fromJson(e));
        }
    }
    const Json *pot = member(json, "pot");
    if (pot && pot->is_object() && firstMember(*pot, {"quota_octets"})) {
        r.quota = DriveQuota{nombre(*pot, {"quota_octets"}), nombre(*pot, {"usage_octets"})};
    }
    return r;
}

DriveTrashItem DriveTrashItem::fromJson(const Json &json)
{
    if (!json.is_object()) {
        throw DriveFormatError("corbeille : objet attendu");
    }
    DriveTrashItem t;
    const QString type = texte(json, {"type"});
    const bool document = type == QStringLiteral("document");
    t.estDossier = type == QStringLiteral("dossier");
    if (document) {
        t.genre = texteOuNull(json, {"genre"});
        t.genreLibelle = texteOuNull(json, {"genre_libelle"});
        if (firstMember(json, {"id"})) {
            t.documentId = texte(json, {"id"});
        }
        t.encryptedName = texte(json, {"encrypted_title"});
        t.nameNonce = texteOuNull(json, {"title_nonce"});
    } else {
        t.id = entierRequis(json, {"id"});
        t.encryptedName = texte(json, {"encrypted_name"});
        t.nameNonce = texteOuNull(json, {"name_nonce"});
    }
    t.publicName = texteNonVide(json, "public_name");
    t.mimeType = texteOuNull(json, {"mime_type"});
    t.taille = t.estDossier ? nombre(json, {"octets"}) : nombre(json, {"file_size"});
    t.nbFichiers = nombre(json, {"nb_fichiers"});
    t.supprimeLe = lecture::date(json, {"supprime_le"});
    t.purgeLe = lecture::date(json, {"purge_le"});
    const Json *origine = member(json, "origine");
    if (origine && origine->is_object()) {
        DriveFolder d;
        d.id = entierOuNull(*origine, {"id"}).value_or(0);
        d.name = texte(*origine, {"encrypted_name"});
        d.nameNonce = texteOuNull(*origine, {"name_nonce"});
        d.createdAt = QDateTime::currentDateTime();
        t.origine = std::move(d);
        t.disponible = booleenOuNull(*origine, "disponible").value_or(true);
    }
    return t;
}

QString DriveTrashItem::cle() const
{
    if (genre) {
        return QStringLiteral("document:") + *genre + u':' + documentId.value_or(QString());
    }
    return (estDossier ? QStringLiteral("dossier:") : QStringLiteral("fichier:"))
           + QString::number(id);
}

DriveReceivedFolder DriveReceivedFolder::fromJson(const Json &json)
{
    DriveReceivedFolder r;
    r.shareId = entierRequis(json, {"share_id"});
    r.folderId = entierRequis(json, {"folder_id"});
    r.herite = booleenOuNull(json, "herite").value_or(false);
    r.encryptedName = texte(json, {"encrypted_name"});
    r.nameNonce = texte(json, {"name_nonce"});
    r.ownerName = texte(json, {"owner_name"});
    r.ownerPublicKey = texteOuNull(json, {"owner_public_key"});
    r.sharedAt = lecture::date(json, {"shared_at"});
    r.owner = DrivePersonne::lire(membreOuNull(json, "owner"));
    r.permission = texte(json, {"permission"}, QStringLiteral("lecture"));
    r.projet = DriveProjetBadge::lire(membreOuNull(json, "projet"));
    return r;
}

QString DriveReceivedFolder::prenomProprietaire() const
{
    return owner ? owner->prenom() : DrivePersonne::prenomDe(ownerName);
}

DriveReceivedDocument DriveReceivedDocument::fromJson(const Json &json)
{
    DriveReceivedDocument d;
    d.type = texte(json, {"type"});
    d.id = texte(json, {"id"});
    d.encryptedTitle = texte(json, {"encrypted_title"});
    d.titleNonce = texte(json, {"title_nonce"});
    d.encryptedKey = texte(json, {"encrypted_key"});
    d.keyNonce = texte(json, {"key_nonce"});
    d.permission = texte(json, {"permission"}, QStringLiteral("edit"));
    d.ownerId = nombre(json, {"owner_id"});
    d.ownerName = texte(json, {"owner_name"});
    d.ownerPubkey = texteOuNull(json, {"owner_pubkey"});
    d.updatedAt = lecture::date(json, {"updated_at"});
    const Json *p = member(json, "est_proprietaire");
    d.estProprietaire = p && p->is_boolean() && p->get<bool>();
    return d;
}

Json DriveReceivedDocument::ligneEditeur() const
{
    Json row = Json::object();
    row["id"] = ss(id);
    row["type_cle"] = estProprietaire ? "owner" : "collab";
    row["encrypted_key"] = ss(encryptedKey);
    row["key_nonce"] = ss(keyNonce);
    row["encrypted_title"] = ss(encryptedTitle);
    row["title_nonce"] = ss(titleNonce);
    row["owner_public_key"] = ss(ownerPubkey.value_or(QString()));
    row["permission"] = ss(permission);
    row["est_proprietaire"] = estProprietaire;
    row["proprietaire"] = Json{{"id", ownerId}, {"nom", ss(ownerName)}};
    row["updated_at"] = ss(updatedAt.toUTC().toString(Qt::ISODateWithMs));
    return row;
}

DriveFolderAccess DriveFolderAccess::fromJson(const Json &json)
{
    DriveFolderAccess a;
    a.shareId = entierRequis(json, {"share_id"});
    const Json &recipient = sousObjet(json, "recipient");
    a.id = entierOuNull(recipient, {"id"}).value_or(0);
    a.name = texte(recipient, {"name"});
    a.photo = texteOuNull(recipient, {"photo"});
    a.herite = booleenOuNull(json, "herite").value_or(false);
    a.permission = texte(json, {"permission"}, QStringLiteral("modifier"));
    return a;
}

}  // namespace brivo::drive
