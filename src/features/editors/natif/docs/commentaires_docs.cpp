#include "features/editors/natif/docs/commentaires_docs.h"

#include "core/services/clock.h"

#include <QRandomGenerator>

#include <algorithm>

namespace brivo::docs {

namespace {

const QString kRacine = QStringLiteral("comments");

std::int64_t maintenant() { return Clock::instance().now().toMSecsSinceEpoch(); }

double cree(const Json &r)
{
    const Json *c = member(r, "created");
    return c && c->is_number() ? c->get<double>() : 0;
}

bool resolu(const Json &r)
{
    const Json *v = member(r, "resolved");
    return v && v->is_boolean() && v->get<bool>();
}

}  // namespace

CommentairesDocs::CommentairesDocs(ControleurDocs *controleur, Json utilisateur)
    : controleur_(controleur),
      utilisateur_(utilisateur.is_object() ? std::move(utilisateur) : Json::object())
{
}

QString CommentairesDocs::_nom() const
{
    const Json *n = member(utilisateur_, "name");
    return n && n->is_string() ? qs(n->get<std::string>()) : QString();
}

std::vector<Json> CommentairesDocs::fils() const
{
    std::vector<Json> out;
    if (!controleur_)
        return out;
    for (const auto &[k, v] : controleur_->commentaires().items())
        if (v.is_object())
            out.push_back(v);
    std::stable_sort(out.begin(), out.end(),
                     [](const Json &a, const Json &b) { return cree(a) < cree(b); });
    return out;
}

int CommentairesDocs::ouverts() const
{
    const std::vector<Json> f = fils();
    return int(std::count_if(f.begin(), f.end(), [](const Json &r) { return !resolu(r); }));
}

QString CommentairesDocs::nouvelId()
{
    static const char kChiffres[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id = QStringLiteral("c") + QString::number(maintenant(), 36);
    for (int i = 0; i < 5; ++i)
        id += QLatin1Char(kChiffres[QRandomGenerator::global()->bounded(36)]);
    return id;
}

std::optional<Json> CommentairesDocs::record(const QString &id) const
{
    if (!controleur_)
        return std::nullopt;
    const Json *r = member(controleur_->commentaires(), ss(id));
    if (!r || !r->is_object())
        return std::nullopt;
    return *r;
}

bool CommentairesDocs::commenter(const QString &texte)
{
    if (!controleur_)
        return false;
    const std::optional<SelectionDoc> sel = controleur_->selection();
    const QString propre = texte.trimmed();
    if (!sel || sel->vide() || propre.isEmpty())
        return false;
    const QString id = nouvelId();
    QString citation = controleur_->texteSelectionne();
    if (citation.size() > kCitationMax)
        citation = citation.left(kCitationMax) + QStringLiteral("…");
    Geste g =
        controleur_->edition().poserMarque(*sel, QStringLiteral("comment"), Json{{"id", ss(id)}});
    const Json *email = member(utilisateur_, "email");
    g.ops.push_back(YOp::mapSet(kRacine, id,
                                {{"id", ss(id)},
                                 {"quote", ss(citation)},
                                 {"text", ss(propre)},
                                 {"created", maintenant()},
                                 {"resolved", false},
                                 {"author", ss(_nom())},
                                 {"authorEmail", email && email->is_string() ? *email : Json("")},
                                 {"replies", Json::array()}}));
    g.selection.reset();
    return controleur_->jouer(g);
}

std::vector<Json> CommentairesDocs::_retirerMarques(const QString &id) const
{
    std::vector<Json> ops;
    if (!controleur_)
        return ops;
    const EditionDocs e = controleur_->edition();
    const auto &blocs = controleur_->modele().blocs();
    for (auto b = blocs.rbegin(); b != blocs.rend(); ++b) {
        struct Trouve {
            int de, a;
            std::string cle;
        };
        std::vector<Trouve> trouves;
        int debut = 0;
        for (const Segment &s : (*b)->segments) {
            const int fin = debut + int(s.texte.size());
            for (const auto &[cle, v] : s.marques.items())
                if (nomDeMarque(qs(cle)) == QLatin1String("comment") && v.is_object()
                    && v.value("id", Json()) == Json(ss(id)))
                    trouves.push_back({debut, fin, cle});
            debut = fin;
        }
        for (auto t = trouves.rbegin(); t != trouves.rend(); ++t) {
            const Geste g = e.poserMarque({{(*b)->chemin, t->de}, {(*b)->chemin, t->a}},
                                          QStringLiteral("comment"), std::nullopt);
            for (Json op : g.ops) {
                op["attrs"] = Json{{t->cle, nullptr}};
                ops.push_back(std::move(op));
            }
        }
    }
    return ops;
}

void CommentairesDocs::repondre(const QString &id, const QString &texte)
{
    std::optional<Json> r = record(id);
    const QString propre = texte.trimmed();
    if (!r || propre.isEmpty())
        return;
    Json reponses =
        r->contains("replies") && r->at("replies").is_array() ? r->at("replies") : Json::array();
    reponses.push_back({{"author", ss(_nom())}, {"text", ss(propre)}, {"created", maintenant()}});
    (*r)["replies"] = std::move(reponses);
    controleur_->jouer({{YOp::mapSet(kRacine, id, *r)}, std::nullopt});
}

void CommentairesDocs::resoudre(const QString &id)
{
    std::optional<Json> r = record(id);
    if (!r)
        return;
    Geste g{_retirerMarques(id), std::nullopt};
    (*r)["resolved"] = true;
    (*r)["resolvedBy"] = ss(_nom());
    (*r)["resolvedAt"] = maintenant();
    g.ops.push_back(YOp::mapSet(kRacine, id, *r));
    controleur_->jouer(g);
}

void CommentairesDocs::supprimer(const QString &id)
{
    if (!controleur_)
        return;
    Geste g{_retirerMarques(id), std::nullopt};
    g.ops.push_back(YOp::mapDelete(kRacine, id));
    controleur_->jouer(g);
}

void CommentairesDocs::allerA(const QString &id)
{
    if (!controleur_)
        return;
    for (const Noeud *b : controleur_->modele().blocs()) {
        int debut = 0;
        for (const Segment &s : b->segments) {
            const int fin = debut + int(s.texte.size());
            const std::optional<Json> m = s.marque(QStringLiteral("comment"));
            if (m && m->value("id", Json()) == Json(ss(id))) {
                controleur_->selectionner(SelectionDoc{{b->chemin, debut}, {b->chemin, fin}});
                return;
            }
            debut = fin;
        }
    }
}

QString CommentairesDocs::_quand(const Json &created)
{
    if (!created.is_number())
        return {};
    const QDateTime t =
        QDateTime::fromMSecsSinceEpoch(std::int64_t(created.get<double>())).toLocalTime();
    return t.toString(QStringLiteral("dd/MM HH:mm"));
}

}  // namespace brivo::docs
