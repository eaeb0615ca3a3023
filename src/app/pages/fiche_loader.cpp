#include "app/pages/fiche_loader.h"

#include "app/pages/page_message.h"
#include "core/api/brivo_api_error.h"
#include "design/kit/screen_task.h"

#include <QVBoxLayout>

#include <stdexcept>

namespace brivo {

namespace {

// A failed internal check speaks for itself; anything else is told as the service's error.
QString texteEchec(std::exception_ptr echec)
{
    try {
        std::rethrow_exception(echec);
    } catch (const std::logic_error &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return BrivoApiError::from(echec).display();
}

}  // namespace

FicheLoader::FicheLoader(QString titre, Charger charger, QWidget *parent)
    : QWidget(parent), titre_(std::move(titre)), charger_(std::move(charger))
{
    setObjectName(QStringLiteral("fiche-loader"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    recharger();
}

void FicheLoader::recharger()
{
    montrer(new PageChargement);
    launch(this, charger(++generation_));
}

void FicheLoader::montrer(QWidget *page)
{
    if (contenu_)
        contenu_->deleteLater();
    contenu_ = page;
    layout()->addWidget(page);
}

QCoro::Task<void> FicheLoader::charger(int generation)
{
    QPointer<FicheLoader> self(this);
    const Charger lire = charger_;
    std::function<QWidget *()> construire;
    std::exception_ptr echec;
    try {
        construire = co_await lire();
    } catch (...) {
        echec = std::current_exception();
    }
    // A newer load, or the page gone, makes this result moot.
    if (!self || generation != generation_)
        co_return;
    if (echec) {
        montrer(new PageMessage(titre_, texteEchec(echec), kReessayer, [self]() {
            if (self)
                self->recharger();
        }));
        co_return;
    }
    montrer(construire ? construire() : new PageChargement);
}

}  // namespace brivo
