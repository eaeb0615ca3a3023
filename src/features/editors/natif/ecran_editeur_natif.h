#pragma once

// The screen of a document of any kind, and how other screens open it.

#include "features/editors/editors_models.h"

#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo::editors {

// The editor frame of the item's kind; docs, sheets, slides and whiteboards whose editor is
// not in the app yet open on "Bientôt dans l’app" inside a live frame.
[[nodiscard]] QWidget *ecranEditeurNatif(EditorItem item,
                                         std::optional<QString> depuisDrive = std::nullopt);

// Pushes a screen over the context's navigator and completes when it is closed; without a
// navigator (tests) it shows nothing and completes at once.
QCoro::Task<void> pousserEcran(QWidget *context, QString nom, std::function<QWidget *()> fabrique);

// Opens the document in the editor frame and completes when it is closed.
QCoro::Task<void> openCollaborativeEditor(QWidget *context, EditorItem item);

// The screen of a link to a document ("/document/docs/14"): it reads the row, then shows
// the frame.
class EcranDocumentLien final : public QWidget {
    Q_OBJECT
public:
    EcranDocumentLien(EditorKind kind, QString id, QWidget *parent = nullptr);

private:
    QCoro::Task<void> charger();
    EditorKind kind_;
    QString id_;
};

}  // namespace brivo::editors
