#include "features/editors/editors_models.h"

#include "core/api/brivo_api.h"
#include "core/api/brivo_api_error.h"
#include "core/session/app_session.h"
#include "features/editors/editors_crypto.h"

namespace brivo::editors {

namespace {

const std::vector<EditorKindInfo> &table()
{
    static const std::vector<EditorKindInfo> t = {
        {QStringLiteral("docs"), QStringLiteral("docs/documents"), QStringLiteral("Document"),
         QStringLiteral("Documents"), QStringLiteral("docs"), QStringLiteral("#4B57E6")},
        {QStringLiteral("sheets"), QStringLiteral("sheets/spreadsheets"),
         QStringLiteral("Feuille de calcul"), QStringLiteral("Feuilles de calcul"),
         QStringLiteral("sheets"), QStringLiteral("#1F9E5A")},
        {QStringLiteral("slides"), QStringLiteral("slides/presentations"),
         QStringLiteral("Présentation"), QStringLiteral("Présentations"), QStringLiteral("slides"),
         QStringLiteral("#EE7A2B")},
        {QStringLiteral("draw"), QStringLiteral("draw/boards"), QStringLiteral("Tableau blanc"),
         QStringLiteral("Tableaux blancs"), QStringLiteral("draw"), QStringLiteral("#C2479C")},
    };
    return t;
}

Json objet(const HttpResponse &r)
{
    return r.json && r.json->is_object() ? *r.json : Json::object();
}

Json liste(const HttpResponse &r) { return r.json && r.json->is_array() ? *r.json : Json::array(); }

ActionOptions surLigne(const EditorItem &item, Json body, bool lecture = false)
{
    ActionOptions o;
    o.id = item.id();
    if (!lecture)
        o.data = std::move(body);
    o.method = lecture ? QByteArrayLiteral("GET") : QByteArrayLiteral("POST");
    return o;
}

// Bodies are built outside the coroutines (g++ 12 mishandles literal arrays in their frames).
Json corpsDeplacer(const std::optional<QString> &dossier)
{
    return {{"drive_folder", dossier ? Json(ss(*dossier)) : Json()}};
}

Json corpsRetrait(const Json &partage) { return {{"partage", partage}}; }

}  // namespace

const EditorKindInfo &infos(EditorKind kind) { return table().at(std::size_t(kind)); }

const std::vector<EditorKind> &tousLesTypes()
{
    static const std::vector<EditorKind> k = {EditorKind::docs, EditorKind::sheets,
                                              EditorKind::slides, EditorKind::draw};
    return k;
}

std::optional<EditorKind> kindFromModule(const QString &module)
{
    for (EditorKind k : tousLesTypes())
        if (infos(k).module == module)
            return k;
    return std::nullopt;
}

bool permis(EditorKind kind, const std::optional<UserModel> &user)
{
    if (!user)
        return false;
    return user->isSuperuser || user->hasPerm(infos(kind).module);
}

bool permis(EditorKind kind) { return permis(kind, AppSession::instance().user()); }

std::vector<EditorKind> disponibles()
{
    std::vector<EditorKind> out;
    for (EditorKind k : tousLesTypes())
        if (permis(k))
            out.push_back(k);
    return out;
}

EditorItem EditorItem::from(EditorKind kind, Json row)
{
    EditorItem item;
    item.kind = kind;
    item.ligne = row.is_object() ? std::move(row) : Json::object();
    const std::optional<QString> t = EditorsCrypto::titre(item.ligne);
    item.titreLisible = t.has_value();
    item.titre = t && !t->trimmed().isEmpty() ? *t : kSansTitre;
    return item;
}

QString EditorItem::id() const
{
    const Json *v = member(ligne, "id");
    return v ? asText(*v) : QString();
}

QString EditorItem::permission() const
{
    const Json *v = member(ligne, "permission");
    return v && !v->is_null() ? asText(*v) : QString();
}

std::optional<QString> EditorItem::misAJour() const { return textOf(ligne, "updated_at"); }

QString EditorItem::proprietaireNom() const
{
    const Json *p = member(ligne, "proprietaire");
    return p ? textOf(*p, "nom").value_or(QString()) : QString();
}

bool EditorItem::estProprietaire() const { return boolOf(ligne, "est_proprietaire") == true; }

int EditorItem::nbPartages() const { return int(intOf(ligne, "nb_partages").value_or(0)); }

bool EditorItem::aLaRacine() const
{
    const Json *d = member(ligne, "dossier");
    return !d || d->is_null();
}

QCoro::Task<std::vector<EditorItem>> EditorsApi::lister(EditorKind kind)
{
    ApiQuery query;
    query.append({QStringLiteral("ordering"), QStringLiteral("-updated_at")});
    const std::vector<Json> rows =
        co_await BrivoApi::instance().all(infos(kind).resource, std::move(query));
    std::vector<EditorItem> out;
    out.reserve(rows.size());
    for (const Json &row : rows)
        out.push_back(EditorItem::from(kind, row));
    co_return out;
}

QCoro::Task<EditorItem> EditorsApi::creer(EditorKind kind, QString titre,
                                          std::optional<QString> dossier,
                                          std::optional<QString> source)
{
    Json body = EditorsCrypto::nouveauDocument(titre);
    if (dossier)
        body["drive_folder"] = ss(*dossier);
    if (source)
        body["source_drive_file"] = ss(*source);
    const Json row = co_await BrivoApi::instance().create(infos(kind).resource, std::move(body));
    co_return EditorItem::from(kind, row);
}

QCoro::Task<void> EditorsApi::supprimer(EditorItem item)
{
    co_await BrivoApi::instance().remove(infos(item.kind).resource, item.id());
}

QCoro::Task<void> EditorsApi::deplacer(EditorItem item, std::optional<QString> dossier)
{
    Json body = corpsDeplacer(dossier);
    co_await BrivoApi::instance().action(infos(item.kind).resource, QStringLiteral("deplacer"),
                                         surLigne(item, std::move(body)));
}

QCoro::Task<EditorItem> EditorsApi::renommer(EditorItem item, QString titre)
{
    Json partages = Json::array();
    if (item.nbPartages() >= 1)
        partages = co_await lesPartages(item);
    Json body = EditorsCrypto::renommage(titre, partages);
    const HttpResponse r = co_await BrivoApi::instance().action(
        infos(item.kind).resource, QStringLiteral("renommer"), surLigne(item, std::move(body)));
    co_return EditorItem::from(item.kind, objet(r));
}

QCoro::Task<Json> EditorsApi::lesPartages(EditorItem item)
{
    const HttpResponse r = co_await BrivoApi::instance().action(
        infos(item.kind).resource, QStringLiteral("partages"), surLigne(item, Json(), true));
    co_return liste(r);
}

QCoro::Task<Json> EditorsApi::destinataires(EditorKind kind)
{
    ActionOptions o;
    o.method = QByteArrayLiteral("GET");
    const HttpResponse r = co_await BrivoApi::instance().action(
        infos(kind).resource, QStringLiteral("destinataires"), std::move(o));
    co_return liste(r);
}

QCoro::Task<void> EditorsApi::partager(EditorItem item, Json candidat, QString permission)
{
    const std::int64_t destinataire = intOf(candidat, "id").value_or(0);
    const Json *cle = member(candidat, "public_key");
    const std::optional<Json> body =
        EditorsCrypto::partage(item.ligne, item.titre, destinataire,
                               cle && !cle->is_null() ? asText(*cle) : QString(), permission);
    if (!body)
        throw BrivoApiError(409, QStringLiteral("cle"),
                            QStringLiteral("La clé de ce document ne s’ouvre pas avec ta clé "
                                           "actuelle."));
    co_await BrivoApi::instance().action(infos(item.kind).resource, QStringLiteral("partager"),
                                         surLigne(item, *body));
}

QCoro::Task<void> EditorsApi::retirerPartage(EditorItem item, Json partage)
{
    co_await BrivoApi::instance().action(infos(item.kind).resource,
                                         QStringLiteral("retirer-partage"),
                                         surLigne(item, corpsRetrait(partage)));
}

}  // namespace brivo::editors
