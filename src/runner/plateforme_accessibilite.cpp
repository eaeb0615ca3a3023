#include "runner/plateforme_accessibilite.h"

#include "runner/reglages_bureau.h"

namespace brivo::runner {

namespace {
// The value of an option, or the "absent" error when the desktop does not tell it.
void repondreOption(const MethodReply &reponse, const std::optional<bool> &valeur)
{
    if (valeur)
        reponse.send(MethodResult(*valeur));
    else
        reponse.error(PlateformeAccessibilite::kCodeAbsent,
                      PlateformeAccessibilite::kMessageAbsent);
}
}  // namespace

PlateformeAccessibilite &PlateformeAccessibilite::instance()
{
    static PlateformeAccessibilite *partage = new PlateformeAccessibilite();  // process lifetime
    return *partage;
}

ReglagesBureau &PlateformeAccessibilite::reglages() const
{
    return reglages_ ? *reglages_ : ReglagesBureau::instance();
}

void PlateformeAccessibilite::brancher(BinaryMessenger *messagerie, ReglagesBureau *reglages)
{
    canal_.emplace(kCanal, messagerie);
    QPointer<PlateformeAccessibilite> moi(this);
    canal_->setMethodCallHandler([moi](MethodCall appel, MethodReply reponse) {
        if (moi && appel.method == QLatin1String("reduireTransparence"))
            repondreOption(reponse, moi->reglages().reduireTransparence());
        else if (moi && appel.method == QLatin1String("contrasteEleve"))
            repondreOption(reponse, moi->reglages().contrasteEleve());
        else
            reponse.notImplemented();
    });
    reglages_ = reglages;
    disconnect(observateur_);
    observateur_ = connect(&this->reglages(), &ReglagesBureau::accessibiliteChangee, this,
                           &PlateformeAccessibilite::surChangement);
}

void PlateformeAccessibilite::surChangement()
{
    // Both events on every change, values read when sent; an option the desktop does not
    // tell is not sent.
    if (!canal_)
        return;
    if (const std::optional<bool> t = reglages().reduireTransparence())
        canal_->notify(QStringLiteral("transparenceChangee"), *t);
    if (const std::optional<bool> c = reglages().contrasteEleve())
        canal_->notify(QStringLiteral("contrasteChange"), *c);
}

}  // namespace brivo::runner
