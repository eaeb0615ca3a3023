#include "design/kit/brivo_immersif.h"

#include "design/kit/frame_scheduler.h"
#include "design/mac/brivo_mac_chrome.h"

#include <QEvent>
#include <QVBoxLayout>

namespace brivo {

namespace {
void envelopper(QWidget *self, QWidget *child)
{
    auto *column = new QVBoxLayout(self);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);
}
}  // namespace

RegistreImmersif &RegistreImmersif::instance()
{
    static RegistreImmersif *r = new RegistreImmersif();
    return *r;
}

void RegistreImmersif::deplacer(QWidget *ancienne, QWidget *nouvelle, bool transmet)
{
    QSet<QWidget *> copie = routes_;
    if (ancienne) {
        copie.remove(ancienne);
        transmises_.remove(ancienne);
    }
    if (nouvelle) {
        copie.insert(nouvelle);
        if (transmet)
            transmises_.insert(nouvelle);
    }
    routes_ = copie;
    emit changed();
}

BrivoImmersif::BrivoImmersif(QWidget *child, bool transmet, QWidget *parent)
    : QWidget(parent), transmet_(transmet)
{
    envelopper(this, child);
}

BrivoImmersif::~BrivoImmersif()
{
    if (!route_)
        return;
    // Only used as a key of the sets, never dereferenced.
    QWidget *raw = route_.data();
    FrameScheduler::instance().afterFrame(
        [raw]() { RegistreImmersif::instance().deplacer(raw, nullptr, false); });
}

bool BrivoImmersif::estImmersive(const QWidget *route)
{
    return route && RegistreImmersif::instance().routes().contains(const_cast<QWidget *>(route));
}

bool BrivoImmersif::estTransmise(const QWidget *route)
{
    return route
           && RegistreImmersif::instance().transmises().contains(const_cast<QWidget *>(route));
}

bool BrivoImmersif::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        inscrire();
    return result;
}

void BrivoImmersif::inscrire()
{
    QWidget *route = MacChrome::routeDe(this);
    if (route == route_.data())
        return;
    QWidget *ancienne = route_.data();
    route_ = route;
    QPointer<BrivoImmersif> self(this);
    QPointer<QWidget> nouvelle(route);
    const bool transmet = transmet_;
    FrameScheduler::instance().afterFrame([self, ancienne, nouvelle, transmet]() {
        QWidget *ajout = self && nouvelle ? nouvelle.data() : nullptr;
        RegistreImmersif::instance().deplacer(ancienne, ajout, transmet);
    });
    // A route that goes away takes its marks with it.
    if (route)
        connect(route, &QObject::destroyed, &RegistreImmersif::instance(),
                [route]() { RegistreImmersif::instance().deplacer(route, nullptr, false); });
}

BrivoPaysageAutorise::BrivoPaysageAutorise(QWidget *child, QWidget *parent) : QWidget(parent)
{
    envelopper(this, child);
}

int BrivoPaysageAutorise::demandes() { return 0; }

}  // namespace brivo
