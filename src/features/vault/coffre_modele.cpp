#include "features/vault/coffre_modele.h"

#include "core/crypto/e2ee_key_service.h"
#include "shared/e2ee_acces/glyphes_chiffrement.h"

namespace brivo::vault {

namespace chemins {
QString coffre(std::int64_t id) { return kCoffres + QString::number(id) + QLatin1Char('/'); }
QString entrees(std::int64_t id) { return coffre(id) + QStringLiteral("entries/"); }
QString entree(std::int64_t id, std::int64_t entree)
{
    return entrees(id) + QString::number(entree) + QLatin1Char('/');
}
}  // namespace chemins

namespace {

std::int64_t idExige(const Json &row)
{
    const Json *id = member(row, "id");
    if (!row.is_object() || !id || !id->is_number_integer())
        throw ReponseIllisible("identifiant entier attendu");
    return id->get<std::int64_t>();
}

// A present, non-null value of another type than asked makes the row unreadable.
void typeSiPresent(const Json &row, const char *cle, bool (Json::*test)() const noexcept)
{
    const Json *v = member(row, cle);
    if (v && !v->is_null() && !(v->*test)())
        throw ReponseIllisible(std::string("type inattendu pour ") + cle);
}

QString plier(const QString &s)
{
    QString d = s.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toCaseFolded());
    return out;
}

}  // namespace

VaultSummary VaultSummary::fromJson(const Json &row)
{
    VaultSummary s;
    s.id = idExige(row);
    s.isOwner = boolOf(row, "is_owner").value_or(true);
    s.encryptedName = textOf(row, "encrypted_name").value_or(QString());
    s.nameNonce = textOf(row, "name_nonce").value_or(QString());
    s.ownerPubkey = textOf(row, "owner_pubkey");
    s.ownerName = textOf(row, "owner_name");
    s.entryCount = intOf(row, "entry_count").value_or(0);
    return s;
}

Json VaultSummary::nameBlob() const
{
    return {{"type", isOwner ? "owner" : "recipient"},
            {"encrypted_name", ss(encryptedName)},
            {"name_nonce", ss(nameNonce)},
            {"owner_pubkey", ownerPubkey ? js(*ownerPubkey) : Json()}};
}

QString VaultSummary::sousTitre() const
{
    QString s = nEntrees(entryCount);
    if (!isOwner)
        s += QStringLiteral(" · partagé par ")
             + (ownerName && !ownerName->isEmpty() ? *ownerName : QStringLiteral("un collègue"));
    return s;
}

VaultEntry VaultEntry::fromJson(const Json &row)
{
    VaultEntry e;
    e.id = idExige(row);
    typeSiPresent(row, "has_file", &Json::is_boolean);
    typeSiPresent(row, "file_size", &Json::is_number_integer);
    typeSiPresent(row, "mime_type", &Json::is_string);
    const QString type = textOf(row, "entry_type").value_or(QString());
    e.entryType = type.isEmpty() ? QStringLiteral("login") : type;
    e.encryptedData = textOf(row, "encrypted_data").value_or(QString());
    e.dataNonce = textOf(row, "data_nonce").value_or(QString());
    e.fileIv = textOf(row, "file_iv").value_or(QString());
    return e;
}

std::optional<VaultUser> VaultUser::fromJson(const Json &row)
{
    const auto id = row.is_object() ? intOf(row, "id") : std::nullopt;
    if (!id)
        return std::nullopt;
    VaultUser u;
    u.id = *id;
    u.displayName = textOf(row, "display_name").value_or(QString());
    u.email = textOf(row, "email").value_or(QString());
    u.publicKey = textOf(row, "public_key");
    if (u.publicKey && u.publicKey->isEmpty())
        u.publicKey.reset();
    return u;
}

ListeCoffres ListeCoffres::fromJson(const Json &answer)
{
    if (!answer.is_object())
        throw ReponseIllisible("objet attendu");
    ListeCoffres l;
    auto lire = [&](const char *cle, std::vector<VaultSummary> &out) {
        const Json *v = member(answer, cle);
        if (!v || v->is_null())
            return;
        if (!v->is_array())
            throw ReponseIllisible(std::string(cle) + " : liste attendue");
        for (const Json &row : *v)
            out.push_back(VaultSummary::fromJson(row));
    };
    lire("owned", l.owned);
    lire("shared", l.shared);
    return l;
}

CoffreOuvert CoffreOuvert::depuis(const Json &answer)
{
    if (!answer.is_object())
        throw ReponseIllisible("objet attendu");
    CoffreOuvert c;
    c.isOwner = boolOf(answer, "is_owner").value_or(true);
    if (const Json *cle = member(answer, "key_blob"))
        c.cle = E2eeKeyService::unlockVaultKey(*cle);
    if (const Json *nom = member(answer, "name_blob"); nom && !nom->is_null()) {
        c.nomDonne = true;
        c.nom = E2eeKeyService::decryptVaultName(*nom);
    }
    if (const Json *entries = member(answer, "entries"); entries && !entries->is_null()) {
        if (!entries->is_array())
            throw ReponseIllisible("entries : liste attendue");
        c.entries.reserve(entries->size());
        for (const Json &row : *entries)
            c.entries.push_back(VaultEntry::fromJson(row));
    }
    if (!c.cle)
        return c;
    for (const VaultEntry &e : c.entries) {
        const auto texte = E2eeKeyService::decryptVaultEntry(*c.cle, e.encryptedData, e.dataNonce);
        if (!texte) {
            c.contents[e.id] = {{"title", "(illisible)"}};
            continue;
        }
        std::optional<Json> contenu = parseJson(texte->toUtf8());
        if (!contenu || !contenu->is_object())
            throw ReponseIllisible("contenu d’entrée : objet JSON attendu");
        c.contents[e.id] = std::move(*contenu);
    }
    return c;
}

QString libelleType(const QString &type)
{
    if (type == QLatin1String("note"))
        return QStringLiteral("Note sécurisée");
    if (type == QLatin1String("card"))
        return QStringLiteral("Carte bancaire");
    if (type == QLatin1String("file"))
        return QStringLiteral("Fichier joint");
    return QStringLiteral("Identifiant");
}

GlyphePath glypheType(const QString &type)
{
    if (type == QLatin1String("note"))
        return glyphes_chiffrement::paragraphe();
    if (type == QLatin1String("card"))
        return glyphes_chiffrement::carte();
    if (type == QLatin1String("file"))
        return glyphes_chiffrement::trombone();
    return glyphes_chiffrement::cle();
}

QString libelleChamp(const QString &champ)
{
    static const std::map<QString, QString> libelles = {
        {QStringLiteral("title"), QStringLiteral("Titre")},
        {QStringLiteral("username"), QStringLiteral("Identifiant")},
        {QStringLiteral("password"), QStringLiteral("Mot de passe")},
        {QStringLiteral("url"), QStringLiteral("URL")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},
        {QStringLiteral("holder"), QStringLiteral("Titulaire")},
        {QStringLiteral("number"), QStringLiteral("Numéro")},
        {QStringLiteral("expiry"), QStringLiteral("Expiration")},
        {QStringLiteral("cvv"), QStringLiteral("CVV")},
    };
    const auto it = libelles.find(champ);
    return it == libelles.end() ? champ : it->second;
}

QStringList champsVus(const QString &type)
{
    if (type == QLatin1String("login"))
        return {QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("url")};
    if (type == QLatin1String("card"))
        return {QStringLiteral("holder"), QStringLiteral("number"), QStringLiteral("expiry"),
                QStringLiteral("cvv")};
    return {};
}

QStringList champsFormulaire(const QString &type)
{
    if (type == QLatin1String("file"))
        return {};
    return champsVus(type) << QStringLiteral("notes");
}

bool champSecret(const QString &champ)
{
    return champ == QLatin1String("password") || champ == QLatin1String("number")
           || champ == QLatin1String("cvv");
}

QString texte(const Json &content, const char *cle)
{
    return textOf(content, cle).value_or(QString());
}

QString titreEntree(const Json &content)
{
    const auto t = textOf(content, "title");
    return t ? *t : QStringLiteral("Sans titre");
}

QString sousTitreEntree(const QString &type, const Json &content)
{
    if (type == QLatin1String("card")) {
        QString numero = texte(content, "number");
        numero.remove(QLatin1Char(' '));
        if (numero.size() < 4)
            return QStringLiteral("Carte bancaire");
        return QStringLiteral("Carte •••• ") + numero.right(4);
    }
    if (type == QLatin1String("file")) {
        const QString nom = texte(content, "filename");
        return nom.isEmpty() ? QStringLiteral("Fichier joint") : nom;
    }
    if (type == QLatin1String("note"))
        return QStringLiteral("Note sécurisée");
    const QString id = texte(content, "username");
    return id.isEmpty() ? QStringLiteral("Identifiant") : id;
}

Json contenuSaisi(const QString &type, const std::map<QString, QString> &valeurs)
{
    Json out = Json::object();
    auto valeur = [&](const QString &champ) {
        const auto it = valeurs.find(champ);
        return it == valeurs.end() ? QString() : it->second;
    };
    const QString titre = valeur(QStringLiteral("title"));
    out["title"] = ss(titre.trimmed().isEmpty() ? QStringLiteral("Sans titre") : titre);
    for (const QString &champ : champsFormulaire(type))
        out[ss(champ)] = ss(valeur(champ));
    return out;
}

QString nEntrees(std::int64_t n)
{
    return QString::number(n) + QStringLiteral(" entrée")
           + (n >= 2 ? QStringLiteral("s") : QString());
}

QString ligneEntrees(std::size_t n, bool proprietaire)
{
    return nEntrees(std::int64_t(n)) + QStringLiteral(" · chiffré")
           + (proprietaire ? QString() : QStringLiteral(" · partagé avec toi"));
}

std::vector<int> filtrer(const std::vector<VaultEntry> &entries,
                         const std::map<std::int64_t, Json> &contents, const QString &query)
{
    const QStringList mots = plier(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::vector<int> out;
    out.reserve(entries.size());
    static const Json vide = Json::object();
    for (int i = 0; i < int(entries.size()); ++i) {
        if (mots.isEmpty()) {
            out.push_back(i);
            continue;
        }
        const auto it = contents.find(entries[i].id);
        const Json &c = it == contents.end() ? vide : it->second;
        const QString foin =
            plier(titreEntree(c) + QLatin1Char(' ') + sousTitreEntree(entries[i].entryType, c));
        if (std::all_of(mots.begin(), mots.end(),
                        [&](const QString &m) { return foin.contains(m); }))
            out.push_back(i);
    }
    return out;
}

}  // namespace brivo::vault
