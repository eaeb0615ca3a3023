#include "features/home/a_faire_tout_screen.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_client.h"
#include "core/erreurs/launch.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_tableau_bord.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brivo::home {

AFaireToutScreen::AFaireToutScreen(QWidget *parent) : QWidget(parent), relecture_(this)
{
    setObjectName(QStringLiteral("a-faire-tout"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    auto *defile = new QScrollArea;
    defile->setFrameShape(QFrame::NoFrame);
    defile->setWidgetResizable(true);
    col->addWidget(defile);
    auto *page = new QWidget;
    auto *pc = new QVBoxLayout(page);
    pc->setContentsMargins(24, 64, 24, 24);
    corps_ = new QWidget;
    corps_->setMaximumWidth(720);
    new QVBoxLayout(corps_);
    corps_->layout()->setContentsMargins(0, 0, 0, 0);
    pc->addWidget(corps_, 0, Qt::AlignHCenter | Qt::AlignTop);
    pc->addStretch(1);
    defile->setWidget(page);
    relecture_.relireQuandModifie({DonneesModifiees::kTout},
                                  [this]() { launch(this, _charger()); });
    afficher();
    launch(this, _charger());
}

void AFaireToutScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content is at most 720 wide, centred.
    corps_->setFixedWidth(std::max(0, std::min(720, width() - 48)));
}

QString AFaireToutScreen::titre() const
{
    if (!items_)
        return QStringLiteral("À faire");
    return QStringLiteral("À faire · ") + QString::number(items_->size());
}

std::optional<QString> AFaireToutScreen::clePlanDeCible(const std::optional<Json> &cible)
{
    if (!cible || textOf(*cible, "type") != QStringLiteral("ia_plan"))
        return std::nullopt;
    const QString genre = textOrNumberOf(*cible, "genre").value_or(QString());
    const QString id = textOrNumberOf(*cible, "id").value_or(QString());
    if (genre.isEmpty() || id.isEmpty())
        return std::nullopt;
    return genre + QLatin1Char(':') + id;
}

QCoro::Task<void> AFaireToutScreen::_charger()
{
    QPointer<AFaireToutScreen> garde(this);
    std::vector<ElementAFaire> liste;
    try {
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw BrivoApiError::reseau();
        const HttpResponse r = co_await client->get(kChemin);
        if (r.json)
            if (const Json *items = member(*r.json, "items"); items && items->is_array())
                for (const Json &e : *items)
                    if (e.is_object())
                        liste.push_back(ElementAFaire::fromJson(e));
    } catch (const BrivoApiError &e) {
        if (garde) {
            garde->erreur_ = e.display();
            garde->afficher();
        }
        co_return;
    } catch (const HttpError &e) {
        if (garde) {
            garde->erreur_ = BrivoApiError::from(e).display();
            garde->afficher();
        }
        co_return;
    }
    if (!garde)
        co_return;
    items_ = std::move(liste);
    erreur_.reset();
    afficher();
}

void AFaireToutScreen::ouvrir(const ElementAFaire &e)
{
    if (const auto cle = clePlanDeCible(e.cible)) {
        launch(this, NavigationApp::push(QStringLiteral("/agents/plan/") + *cle));
        return;
    }
    if (!e.url.isEmpty())
        launch(this, NavigationApp::openAdminUrl(e.url));
}

void AFaireToutScreen::afficher()
{
    QLayout *l = corps_->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const BrivoTokens t = BrivoTokens::of(this);
    auto *titre = new BrivoTextLabel(this->titre(), BrivoType(t).display(1.6, t.text));
    titre->setObjectName(QStringLiteral("titre"));
    l->addWidget(titre);
    if (erreur_) {
        auto *alerte = new BrivoAlert(*erreur_, BrivoTone::Danger);
        alerte->setObjectName(QStringLiteral("erreur"));
        l->addWidget(alerte);
        l->addWidget(new BrivoButton(
            {QStringLiteral("Réessayer"), BrivoButtonVariant::Secondary, BrivoButtonSize::Md},
            [this]() { launch(this, _charger()); }));
    } else if (!items_) {
        l->addWidget(
            new BrivoTextLabel(QStringLiteral("Chargement…"), BrivoType(t).body(t.text3, 0.9)));
    } else {
        BrivoAFaire::Options o;
        o.items = *items_;
        o.title = QStringLiteral("Tout ce qui t’attend");
        o.emptyTitle = QStringLiteral("Tout est à jour.");
        o.emptyText = QStringLiteral("Rien n’attend de geste de ta part pour l’instant.");
        o.onTap = [this](const ElementAFaire &e) { ouvrir(e); };
        auto *liste = new BrivoAFaire(std::move(o));
        liste->setObjectName(QStringLiteral("liste"));
        l->addWidget(liste);
    }
}

}  // namespace brivo::home
