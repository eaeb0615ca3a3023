#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace brivo {

enum class BrivoNature { Destructive, Choix, Info };

struct BrivoConfirmOptions {
    QString title = QStringLiteral("Confirmer");
    QString confirmLabel = QStringLiteral("Confirmer");
    QString cancelLabel = QStringLiteral("Annuler");
    bool danger = false;
    std::optional<BrivoNature> nature;
};

// One choice of an action list.
struct BrivoChoixAction {
    QString label;
    QVariant value;
    bool destructive = false;
};

// The native alert of the shell, over the "brivo/mac" channel.
class AlerteMac final {
public:
    // The index of the button pressed, or nothing (no shell, no window, a sheet already shown,
    // an unexpected answer, a failed call). Silent under the test harness.
    static QCoro::Task<std::optional<int>> montrer(QString titre, QString message,
                                                   QStringList boutons, int annuler,
                                                   std::optional<int> destructif);
    // Tests that check the channel call turn the harness silence off (nullopt: automatic).
    static void setSilencieux(std::optional<bool> silencieux);
};

// A yes/no question: the native alert, else a drawn one. True only for the confirm button.
QCoro::Task<bool> brivoConfirm(QWidget *context, QString message, BrivoConfirmOptions options = {});

// Pick one of several actions; nothing when cancelled.
QCoro::Task<QVariant> brivoFeuilleActions(QWidget *context, std::vector<BrivoChoixAction> choix,
                                          QString title,
                                          QString annuler = QStringLiteral("Annuler"),
                                          QString message = {});

// The drawn alert alone (what the native alert falls back to): true, false, or nothing when
// the window went away.
QCoro::Task<std::optional<bool>> alerteDessinee(QWidget *context, QString confirmLabel,
                                                QString cancelLabel, bool destructive,
                                                QString message, QString title);

// Whether the two buttons of a drawn alert stand stacked (long labels or large text).
[[nodiscard]] bool boutonsEmpiles(const QString &confirm, const QString &cancel,
                                  bool grandeTaille = false);

// Where a bubble of size child stands next to anchor in an area; insets are the safe top
// and bottom insets.
[[nodiscard]] QRect placerBulle(const QRect &anchor, const QSize &area, int topInset,
                                int bottomInset, const QSize &child);
// The largest size a bubble of the given width may take in the area.
[[nodiscard]] QSize contraintesBulle(int width, const QSize &area, int topInset, int bottomInset);

}  // namespace brivo
