#pragma once

// Small builders of docs JSON trees and a compact text form of a model for the docs tests.

#include "features/editors/natif/docs/modele_docs.h"

#include <QStringList>
#include <initializer_list>
#include <utility>

namespace brivo::docs::test {

inline Json runs(std::initializer_list<std::pair<const char *, Json>> r)
{
    Json delta = Json::array();
    for (const auto &[t, m] : r) {
        Json d = {{"insert", t}};
        if (!m.is_null())
            d["attributes"] = m;
        delta.push_back(d);
    }
    return {{"t", "text"}, {"delta", delta}};
}

inline Json el(const char *tag, Json children = Json::array(), Json attrs = Json::object())
{
    return {{"t", "el"}, {"tag", tag}, {"attrs", attrs}, {"children", children}};
}

// A text block of one XML text without marks (none at all for an empty text).
inline Json bloc(const char *tag, const char *texte, Json attrs = Json::object())
{
    return el(tag, *texte ? Json::array({runs({{texte, nullptr}})}) : Json::array(), attrs);
}
inline Json p(const char *texte) { return bloc("paragraph", texte); }

// "paragraph:ab{bold:cd}|bulletList(listItem(paragraph:x))": tags, texts, marked runs as
// {mark names:text}, attributes other than defaults left out.
inline QString resume(const Noeud &n)
{
    if (n.estTexte()) {
        QString t = n.tag + QLatin1Char(':');
        for (const Segment &s : n.segments) {
            if (s.marques.empty()) {
                t += s.texte;
                continue;
            }
            QStringList noms;
            for (const auto &[k, v] : s.marques.items())
                noms << qs(k);
            t += QLatin1Char('{') + noms.join(QLatin1Char(',')) + QLatin1Char(':') + s.texte
                 + QLatin1Char('}');
        }
        return t;
    }
    QStringList enfants;
    for (const NoeudPtr &e : n.enfants)
        enfants << resume(*e);
    QString t = n.tag;
    if (n.tag == QLatin1String("taskItem"))
        t += n.attrs.value("checked", false) ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    return enfants.isEmpty()
               ? t
               : t + QLatin1Char('(') + enfants.join(QLatin1Char(',')) + QLatin1Char(')');
}

inline QString resume(const DocModele &m)
{
    QStringList out;
    for (const NoeudPtr &n : m.racine())
        out << resume(*n);
    return out.join(QLatin1Char('|'));
}

inline SelectionDoc caret(Chemin c, int o) { return {{c, o}, {c, o}}; }

}  // namespace brivo::docs::test
