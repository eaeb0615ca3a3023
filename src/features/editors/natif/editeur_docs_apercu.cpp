#include "features/editors/natif/editeur_docs_apercu.h"

#include "core/crdt/y_doc.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

namespace brivo::editors {

namespace {

constexpr int kProfondeurMax = 512;

bool estBloc(const QString &tag)
{
    static const QStringList blocs = {QStringLiteral("paragraph"), QStringLiteral("heading"),
                                      QStringLiteral("code_block"), QStringLiteral("blockquote")};
    return blocs.contains(tag);
}

}  // namespace

QStringList textesBlocs(const Json &xml)
{
    QStringList out;
    if (!xml.is_array())
        return out;
    // (node, depth, index into the output of its block or -1)
    std::vector<std::tuple<const Json *, int, int>> pile;
    for (auto it = xml.rbegin(); it != xml.rend(); ++it)
        pile.emplace_back(&*it, 0, -1);
    while (!pile.empty()) {
        auto [noeud, profondeur, bloc] = pile.back();
        pile.pop_back();
        if (!noeud->is_object() || profondeur > kProfondeurMax)
            continue;
        const QString t = textOf(*noeud, "t").value_or(QString());
        if (t == QLatin1String("text")) {
            if (bloc < 0) {
                out << QString();
                bloc = int(out.size()) - 1;
            }
            if (const Json *delta = member(*noeud, "delta"); delta && delta->is_array())
                for (const Json &run : *delta)
                    out[bloc] += textOf(run, "insert").value_or(QString());
            continue;
        }
        const Json *enfants = member(*noeud, "children");
        if (!enfants || !enfants->is_array())
            continue;
        int cible = bloc;
        if (estBloc(textOf(*noeud, "tag").value_or(QString()))) {
            out << QString();
            cible = int(out.size()) - 1;
        }
        for (auto it = enfants->rbegin(); it != enfants->rend(); ++it)
            pile.emplace_back(&*it, profondeur + 1, cible);
    }
    return out;
}

QWidget *EditeurDocsApercu::construire(QWidget *, ContexteEditeur &ctx)
{
    auto *zone = new QScrollArea;
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    zone->viewport()->setAutoFillBackground(false);
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(48, 32, 48, 32);
    l->setSpacing(10);
    zone->setWidget(page);
    zone->setAutoFillBackground(false);
    page->setAutoFillBackground(false);  // setWidget turned it on
    QPointer<QWidget> garde(page);
    QPointer<ContexteEditeur> contexte(&ctx);
    const auto relire = [garde, l, contexte]() {
        if (!garde || !contexte || contexte->doc->estFerme())
            return;
        while (QLayoutItem *it = l->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        const BrivoTokens t = BrivoTheme::instance().tokens();
        const BrivoType type(t);
        for (const QString &texte : textesBlocs(contexte->doc->lireXml()))
            l->addWidget(new BrivoTextLabel(texte, type.body(t.text, 1.05), 40));
        l->addStretch();
    };
    relire();
    QObject::connect(&ctx, &ContexteEditeur::revisionChange, page, relire);
    return zone;
}

std::optional<Json> EditeurDocsApercu::presence(ContexteEditeur &ctx)
{
    Json user = ctx.utilisateur;
    const std::uint64_t cid = ctx.doc->clientId();
    user["cid"] = cid;
    return Json{{std::to_string(cid), {{"user", user}, {"cursor", nullptr}}}};
}

}  // namespace brivo::editors
