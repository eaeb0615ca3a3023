#include "features/editors/natif/editeur_docs_apercu.h"

#include "core/crdt/y_doc.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"
#include "features/editors/natif/docs/modele_docs.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

namespace brivo::editors {

QStringList textesBlocs(const Json &xml)
{
    QStringList out;
    const docs::DocModele modele = docs::DocModele::depuisY(xml);
    for (const docs::Noeud *bloc : modele.blocs())
        out << bloc->texte();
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
        Json xml;
        try {
            xml = contexte->doc->lireXml();
        } catch (const std::exception &) {
            return;  // a tree the engine cannot hand over as JSON: the last view stays
        }
        while (QLayoutItem *it = l->takeAt(0)) {
            delete it->widget();
            delete it;
        }
        const BrivoTokens t = BrivoTheme::instance().tokens();
        const BrivoType type(t);
        for (const QString &texte : textesBlocs(xml))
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
