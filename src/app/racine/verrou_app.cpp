#include "app/racine/verrou_app.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace brivo {

VerrouApp &VerrouApp::instance()
{
    static VerrouApp v;
    return v;
}

QCoro::Task<void> VerrouApp::init()
{
    // The lifecycle observer belongs to the installed lock; nothing to register without one.
    co_return;
}

void VerrouApp::installer(Verrou verrou)
{
    instance().verrou_ = std::move(verrou);
    signaler();
}

bool VerrouApp::verrouille()
{
    const Verrou &v = instance().verrou_;
    return v.verrouille && v.ecran && v.verrouille();
}

QWidget *VerrouApp::ecranVerrou()
{
    const Verrou &v = instance().verrou_;
    return v.ecran ? v.ecran() : nullptr;
}

VerrouAppGate::VerrouAppGate(QWidget *enfant, QWidget *parent) : QWidget(parent), enfant_(enfant)
{
    setObjectName(QStringLiteral("verrou-app-gate"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    if (enfant)
        col->addWidget(enfant);
    connect(&VerrouApp::instance(), &VerrouApp::changed, this, &VerrouAppGate::suivre);
    suivre();
}

void VerrouAppGate::suivre()
{
    const bool verrouille = VerrouApp::verrouille();
    if (verrouille == bool(couverture_))
        return;
    if (!verrouille) {
        delete couverture_.data();
        if (enfant_)
            enfant_->setEnabled(true);
        return;
    }
    QWidget *ecran = VerrouApp::ecranVerrou();
    if (!ecran)
        return;
    ecran->setParent(this);
    ecran->setGeometry(rect());
    ecran->show();
    ecran->raise();
    couverture_ = ecran;
    // Nothing under the lock takes keys or clicks.
    if (enfant_)
        enfant_->setEnabled(false);
}

void VerrouAppGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (couverture_)
        couverture_->setGeometry(rect());
}

}  // namespace brivo
