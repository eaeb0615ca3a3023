// Demo data of the editors: end-to-end public keys for the demo accounts that have none, the
// editor permissions, two drive folders and sealed documents. The demo keys are derived from
// the account's e-mail (first 32 bytes of SHA-256 of "brivo-demo/editeurs/" + e-mail) so that
// local tools can open the demo documents; only the public keys are stored here.

#include "core/crypto/e2ee_helper.h"
#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_editors.h"

namespace brivo::local::editors {

namespace {

SecretBytes cleDemo(const QString &email)
{
    return SecretBytes(E2eeHelper::sha256(QByteArray("brivo-demo/editeurs/") + email.toUtf8()));
}

Json scelle(const Sealed &s, const char *cipher, const char *nonce)
{
    return {{cipher, ss(E2eeHelper::toBase64(s.cipher))},
            {nonce, ss(E2eeHelper::toBase64(s.nonce))}};
}

// The editors' modules on the account's dashboard.
Json sectionDocuments()
{
    Json modules = Json::array();
    for (const auto &[id, label, color] :
         {std::tuple{"docs", "Documents", "#4B57E6"}, std::tuple{"sheets", "Feuilles", "#1F9E5A"},
          std::tuple{"slides", "Présentations", "#EE7A2B"},
          std::tuple{"draw", "Tableaux blancs", "#C2479C"}})
        modules.push_back({{"id", id},
                           {"label", label},
                           {"color", color},
                           {"icon_path", std::string("/static/icons/") + id + ".svg"},
                           {"mobile_route", id},
                           {"admin_path", std::string("/admin/") + id + "/"}});
    return {{"id", "documents"}, {"label", "Documents"}, {"modules", std::move(modules)}};
}

}  // namespace

void semerDemo(ModuleContext &ctx)
{
    Store &store = ctx.store;
    if (store.document(kReglages, QStringLiteral("compteur")))
        return;  // a kept database is seeded once
    std::map<std::int64_t, SecretBytes> prives;
    for (Account a : allAccounts(store)) {
        const QString email = qs(a.profile.value("email", std::string()));
        if (a.id() > 2)
            continue;  // the third demo account has not enabled encryption
        prives.emplace(a.id(), cleDemo(email));
        store.putDocument(
            kClesDemo, QString::number(a.id()),
            {{"public_key",
              ss(E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(prives.at(a.id()).view())))}});
        Json &perms = a.profile["staff_permissions"];
        if (!perms.is_object())
            perms = Json::object();
        for (const char *k : {"docs", "sheets", "slides", "draw", "drive"})
            perms[k] = true;
        Json &sections = a.profile["dashboard_sections"];
        if (!sections.is_array())
            sections = Json::array();
        sections.push_back(sectionDocuments());
        saveAccount(store, a);
    }
    store.putDocument(kDossiers, QStringLiteral("f-projets"),
                      {{"owner", 1}, {"name", "Projets"}, {"parent", nullptr}});
    store.putDocument(kDossiers, QStringLiteral("f-archives"),
                      {{"owner", 1}, {"name", "Archives"}, {"parent", nullptr}});
    if (!prives.count(1) || !prives.count(2))
        return;

    std::int64_t id = 0;
    int minutes = 0;
    const auto date = [&]() {
        minutes += 37;
        return ss(ctx.clock()
                      .now()
                      .toUTC()
                      .addSecs(-60LL * minutes)
                      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
    };
    const auto proprietaire = [&](std::int64_t owner, const char *module, const QString &titre) {
        const SecretBytes cle = E2eeHelper::randomSecret(32);
        const SecretBytes maitre = E2eeHelper::sha512(prives.at(owner).view()).left(32);
        Json doc = {{"id", ++id},         {"module", module},     {"owner", owner},
                    {"dossier", nullptr}, {"created_at", date()}, {"partages", Json::array()}};
        doc["updated_at"] = doc["created_at"];
        doc.update(scelle(E2eeHelper::secretboxEncrypt(cle.view(), maitre.view()), "encrypted_key",
                          "key_nonce"));
        doc.update(scelle(E2eeHelper::secretboxEncrypt(titre.toUtf8(), maitre.view()),
                          "encrypted_title", "title_nonce"));
        return std::pair{doc, cle};
    };
    const auto garder = [&](const Json &doc) {
        store.putDocument(
            kDocuments,
            cleDocument(qs(doc.at("module").get<std::string>()), doc.at("id").get<std::int64_t>()),
            doc);
    };
    for (const auto &[module, titre] : std::vector<std::pair<const char *, QString>>{
             {"docs", QStringLiteral("Compte rendu — réunion d’équipe")},
             {"sheets", QStringLiteral("Budget prévisionnel 2027")},
             {"slides", QStringLiteral("Présentation client Alpha")},
             {"draw", QStringLiteral("Atelier parcours client")},
             {"docs", QStringLiteral("Notes de lancement")}})
        garder(proprietaire(1, module, titre).first);
    // Julien shares two documents with Camille: one to edit, one to read.
    const QByteArray pubCamille = E2eeHelper::x25519PublicKey(prives.at(1).view());
    for (const auto &[titre, perm] : std::vector<std::pair<QString, const char *>>{
             {QStringLiteral("Proposition commerciale Bêta"), "edit"},
             {QStringLiteral("Procédure d’accueil"), "read"}}) {
        auto [doc, cle] = proprietaire(2, "docs", titre);
        Json partage = {{"id", ++id}, {"user_id", 1}, {"permission", perm}};
        partage.update(scelle(E2eeHelper::boxEncrypt(cle.view(), pubCamille, prives.at(2).view()),
                              "encrypted_key", "key_nonce"));
        partage.update(
            scelle(E2eeHelper::boxEncrypt(titre.toUtf8(), pubCamille, prives.at(2).view()),
                   "encrypted_title", "title_nonce"));
        doc["partages"].push_back(partage);
        garder(doc);
    }
    store.putDocument(kReglages, QStringLiteral("compteur"), id);
}

}  // namespace brivo::local::editors
