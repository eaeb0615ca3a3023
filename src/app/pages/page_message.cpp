#include "app/pages/page_message.h"

#include "design/components/brivo_icon.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace brivo {

namespace {
constexpr int kLargeurMax = 720;
}  // namespace

QWidget *cadrePage(const QString &titre, QWidget *contenu)
{
    BrivoPage::Options options;
    options.title = titre;
    options.body = contenu;
    options.fixed = true;
    options.showCompany = false;
    return new BrivoPage(std::move(options));
}

PageMessage::PageMessage(QString titre, QString texte, QString libelleAction,
                         std::function<void()> onAction, QWidget *parent)
    : QWidget(parent),
      titre_(std::move(titre)),
      texte_(std::move(texte)),
      libelleAction_(std::move(libelleAction)),
      onAction_(std::move(onAction))
{
    setObjectName(QStringLiteral("page-message"));
    BrivoEmptyState::Options etat;
    etat.icon = BrivoSymbole::InfoCercle;
    etat.title = titre_;
    etat.message = texte_;
    if (!libelleAction_.isEmpty() && onAction_) {
        etat.actionLabel = libelleAction_;
        etat.onAction = [this]() { declencher(); };
    }
    auto *vide = new BrivoEmptyState(std::move(etat));
    vide->setMaximumWidth(kLargeurMax);
    auto *centre = new QWidget;
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(vide);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(cadrePage(titre_, centre));
}

void PageMessage::declencher()
{
    if (onAction_) {
        const std::function<void()> action = onAction_;
        action();
    }
}

PageChargement::PageChargement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page-chargement"));
    auto *centre = new QWidget;
    auto *col = new QVBoxLayout(centre);
    auto *spinner = new BrivoSpinner;
    spinner->setFixedSize(28, 28);
    col->addStretch(1);
    col->addWidget(spinner, 0, Qt::AlignCenter);
    col->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(cadrePage(QString(), centre));
}

}  // namespace brivo
