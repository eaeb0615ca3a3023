#include "design/components/brivo_a_faire.h"

#include "design/components/brivo_icon.h"
#include "design/components/brivo_kit_glyphs.h"

#include <map>

namespace brivo {

namespace {

QString texteDe(const Json &json, std::string_view key)
{
    const Json *v = member(json, key);
    if (!v || v->is_null())
        return {};
    return asText(*v);
}

bool vrai(const Json &json, std::string_view key) { return boolOf(json, key).value_or(false); }

QString icone(const char *key)
{
    return BrivoIcon::find(QString::fromLatin1(key)).value_or(QString());
}

const QString kHorloge = QStringLiteral(
    "M12 2.5a9.5 9.5 0 1 1 0 19a9.5 9.5 0 1 1 0-19zM12 4.3a7.7 7.7 0 1 0 0 15.4a7.7 7.7 0 1 0 "
    "0-15.4zM11.1 7h1.8v4.6l3.3 2-.9 1.5-4.2-2.6z");

const std::map<QString, QString> &table()
{
    static const std::map<QString, QString> glyphes{
        {"attention", BrivoIcon::symbolPath(BrivoSymbole::ExclamationTriangle)},
        {"succes", BrivoIcon::symbolPath(BrivoSymbole::CheckCercle)},
        {"modifier", icone("draw")},
        {"horloge", kHorloge},
        {"envoyer", icone("mailer")},
        {"document", icone("docs")},
        {"facture",
         "M6 2.5h8l5 5v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-15a2 2 0 0 1 2-2zM5.8 4.3v15.4h11.4"
         "V8.2h-4.8V4.3z"},
        {"colis", icone("inventory")},
        {"courriel", icone("mail")},
        {"utilisateur",
         "M12 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8zM4.5 20c0-3.6 3.4-6.5 7.5-6.5s7.5 2.9 7.5 "
         "6.5v1h-15z"},
        {"utilisateurs", icone("users")},
        {"calendrier", icone("calendar")},
        {"historique", kHorloge},
        {"ajouter", glyphe::plus()},
        {"valider", BrivoIcon::symbolPath(BrivoSymbole::Check)},
        {"telecharger",
         "M11.1 3h1.8v10.3l3.6-3.6 1.3 1.3L12 16.8 6.2 11l1.3-1.3 3.6 3.6zM4 19.2h16V21H4z"},
        {"ia", icone("ai")},
        {"message", icone("chat")},
        {"euro",
         "M15.5 5.5c-2.6 0-4.8 1.6-5.6 4H17v1.6H9.6a6 6 0 0 0 0 1.8H17v1.6H9.9c.8 2.4 3 4 5.6 "
         "4 1.2 0 2.3-.3 3.2-.9l.8 1.6c-1.2.7-2.6 1.1-4 1.1-3.6 0-6.6-2.4-7.5-5.8H5.5v-1.6h2.3a7.7 "
         "7.7 0 0 1 0-1.8H5.5V9.5H8c.9-3.4 3.9-5.8 7.5-5.8 1.4 0 2.8.4 4 1.1l-.8 "
         "1.6c-.9-.6-2-.9-3.2-.9z"},
        {"notification", icone("notifications")},
        {"image",
         "M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2zM4.8 5.8v9.7l4.2"
         "-4.2 3.5 3.5 2.5-2.5 4.2 4.2V5.8zM15.5 7.2a1.8 1.8 0 1 1 0 3.6a1.8 1.8 0 1 1 0-3.6z"},
        {"grille", icone("workspaces")},
        {"camion",
         "M2 6h12v3h4l4 4v5h-2.1a2.5 2.5 0 0 1-4.8 0H9.9a2.5 2.5 0 0 1-4.8 0H2zM3.8 7.8v8.4h1.5"
         "a2.5 2.5 0 0 1 4.4 0h2.5V7.8zM14 10.8v5.4h1.3a2.5 2.5 0 0 1 4.4 0h.5v-2.4l-3-3z"},
        {"liste",
         "M4 5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3zM8 5.6h12v1.8H8zM4 10.5a1.5 1.5 0 1 1 0 3a1.5 "
         "1.5 0 1 1 0-3zM8 11.1h12v1.8H8zM4 16a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3zM8 "
         "16.6h12v1.8H8z"},
        {"globe", icone("website")},
        {"cle",
         "M7.5 8a4.5 4.5 0 1 1 0 9a4.5 4.5 0 1 1 0-9zM7.5 9.8a2.7 2.7 0 1 0 0 5.4a2.7 2.7 0 1 0 "
         "0-5.4zM12 11.6h9v1.8h-1.6V16h-1.8v-2.6h-1.4V15h-1.8v-1.6H12z"},
        {"cadenas",
         "M6 10h12a1.5 1.5 0 0 1 1.5 1.5v8A1.5 1.5 0 0 1 18 21H6a1.5 1.5 0 0 1-1.5-1.5v-8A1.5 "
         "1.5 0 0 1 6 10zM7.5 10V7.5a4.5 4.5 0 0 1 9 0V10h-1.8V7.5a2.7 2.7 0 0 0-5.4 0V10z"},
        {"stylo", icone("draw")},
        {"reglages", icone("settings")},
        {"magasin", icone("shop")},
        {"graphique", icone("saas_ai_stats")},
        {"etiquette", icone("label")},
        {"drapeau", "M5 3h1.8v18H5zM7.5 4h11L16 8l2.5 4h-11z"},
        {"actualiser",
         "M12 4a8 8 0 0 1 7.4 5H22l-3.5 4.5L15 9h2.4A6.2 6.2 0 1 0 18 14.5l1.7.6A8 8 0 1 1 "
         "12 4z"},
        {"video", icone("visio")},
        {"telephone",
         "M6.6 3.5l3 .5 1.2 4-1.9 1.5a11 11 0 0 0 5.6 5.6l1.5-1.9 4 1.2.5 3c.1.9-.6 1.8-1.5 "
         "1.8C10.6 19.2 4.8 13.4 4.8 5c0-.9.9-1.6 1.8-1.5z"},
        {"partager", icone("reseaux")},
        {"panier", icone("orders")},
        {"maison",
         "M12 3l9 7.5-1.2 1.4-1.3-1.1V20a1 1 0 0 1-1 1h-4v-5.5h-3V21h-4a1 1 0 0 1-1-1v-9.2l"
         "-1.3 1.1L3 10.5z"},
    };
    return glyphes;
}

}  // namespace

ElementAFaire ElementAFaire::fromJson(const Json &json)
{
    ElementAFaire e;
    const QString gravite = texteDe(json, "gravite");
    if (member(json, "gravite") && !member(json, "gravite")->is_null())
        e.gravite = gravite;
    e.genre = texteDe(json, "genre");
    e.texte = texteDe(json, "texte");
    e.detail = texteDe(json, "detail");
    if (const Json *m = member(json, "montant"); m && !m->is_null())
        e.montant = asText(*m);
    e.url = texteDe(json, "url");
    e.action = texteDe(json, "action");
    e.icone = texteDe(json, "icone");
    e.module = texteDe(json, "module");
    e.primaire = vrai(json, "primaire");
    if (const Json *c = member(json, "cible"); c && c->is_object())
        e.cible = *c;
    return e;
}

QString ElementAFaire::sousTitre() const
{
    QStringList parts;
    if (!detail.isEmpty())
        parts << detail;
    if (montant && !montant->isEmpty()) {
        QString m = *montant;
        m.replace(QLatin1Char(' '), QChar(0x00A0));
        parts << m;
    }
    return parts.join(QStringLiteral(" · "));
}

ChiffreModule ChiffreModule::fromJson(const Json &json)
{
    return ChiffreModule{texteDe(json, "libelle"), texteDe(json, "valeur"), texteDe(json, "sous"),
                         texteDe(json, "url"),     vrai(json, "fort"),      vrai(json, "alerte")};
}

QString symboleAFaire(const QString &icone, const QString &gravite)
{
    const auto &t = table();
    const auto it = t.find(icone);
    if (it != t.end() && !it->second.isEmpty())
        return it->second;
    return gravite == QStringLiteral("danger") ? t.at(QStringLiteral("attention"))
                                               : t.at(QStringLiteral("horloge"));
}

}  // namespace brivo
