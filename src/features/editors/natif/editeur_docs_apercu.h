#pragma once

// The docs kind in the frame until the page view lands: the document's blocks as plain
// text, re-read on every change, and the docs presence.

#include "features/editors/natif/cadre_editeur.h"

namespace brivo::editors {

// The text of each block of a docs XML tree, in document order.
[[nodiscard]] QStringList textesBlocs(const Json &xml);

class EditeurDocsApercu final : public EditeurNatif {
public:
    QWidget *construire(QWidget *contexte, ContexteEditeur &ctx) override;
    std::optional<Json> presence(ContexteEditeur &ctx) override;
};

}  // namespace brivo::editors
