#include "runner/boite_a_propos.h"

#include "runner/plateau_bureau.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brivo::runner {

const QString BoiteAPropos::kNom = QStringLiteral("Brivo DAV");

BoiteAPropos::BoiteAPropos(QWidget *fenetre) : QDialog(fenetre)
{
    setObjectName(QStringLiteral("boiteAPropos"));
    setWindowTitle(QStringLiteral("À propos de ") + kNom);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *icone = new QLabel(this);
    icone->setObjectName(QStringLiteral("icone"));
    icone->setPixmap(PlateauBureau::dessiner(QStringLiteral("repos")).pixmap(64, 64));
    icone->setAlignment(Qt::AlignCenter);

    auto *nom = new QLabel(kNom, this);
    nom->setObjectName(QStringLiteral("nom"));
    nom->setTextFormat(Qt::PlainText);
    QFont police = nom->font();
    if (police.pixelSize() > 0)
        police.setPixelSize(police.pixelSize() * 3 / 2);
    else
        police.setPointSizeF(police.pointSizeF() * 1.5);
    police.setBold(true);
    nom->setFont(police);
    nom->setAlignment(Qt::AlignCenter);

    auto *version =
        new QLabel(QStringLiteral("Version ") + QCoreApplication::applicationVersion(), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignCenter);

    auto *boutons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    boutons->setCenterButtons(true);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(40, 28, 40, 20);
    colonne->setSpacing(8);
    colonne->addWidget(icone);
    colonne->addSpacing(4);
    colonne->addWidget(nom);
    colonne->addWidget(version);
    colonne->addSpacing(12);
    colonne->addWidget(boutons);
    setMinimumWidth(300);
}

BoiteAPropos *BoiteAPropos::ouvrir(QWidget *fenetre)
{
    static QPointer<BoiteAPropos> ouverte;
    if (!ouverte) {
        ouverte = new BoiteAPropos(fenetre);
        ouverte->open();
    }
    ouverte->raise();
    ouverte->activateWindow();
    return ouverte;
}

}  // namespace brivo::runner
