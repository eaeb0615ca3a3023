#include "features/home/couches_shell.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace brivo::home {

CoucheShell::CoucheShell(QWidget *enfant, QString nom, QWidget *parent)
    : QWidget(parent), enfant_(enfant)
{
    setObjectName(nom);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(enfant_);
    surcouche_ = new QWidget(this);
    surcouche_->setObjectName(nom + QStringLiteral("-surcouche"));
    surcouche_->setAttribute(Qt::WA_TransparentForMouseEvents);
    surcouche_->setAttribute(Qt::WA_NoSystemBackground);
    surcouche_->raise();
}

void CoucheShell::setImmersif(bool immersif)
{
    immersif_ = immersif;
    surcouche_->setVisible(!immersif);
    if (!immersif)
        surcouche_->raise();
}

void CoucheShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    surcouche_->setGeometry(rect());
}

CoucheAgents::CoucheAgents(QWidget *enfant, QWidget *parent)
    : CoucheShell(enfant, QStringLiteral("couche-agents"), parent)
{
}

QProperty<std::optional<QString>> &CoucheAgents::agentDeLaPage()
{
    static QProperty<std::optional<QString>> agent;
    return agent;
}

CoucheActiviteIA::CoucheActiviteIA(QWidget *enfant, QWidget *parent)
    : CoucheShell(enfant, QStringLiteral("couche-activite-ia"), parent)
{
}

}  // namespace brivo::home
