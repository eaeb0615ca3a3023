#include "runner/plateau_bureau.h"

#include "runner/main_window.h"
#include "runner/veille_mises_a_jour.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace brivo::runner {

PlateauBureau &PlateauBureau::partage()
{
    static auto *p = new PlateauBureau();  // process lifetime
    return *p;
}

void PlateauBureau::brancher(BinaryMessenger *messagerie)
{
    canal_.emplace(kCanal, messagerie);
    QPointer<PlateauBureau> moi(this);
    canal_->setMethodCallHandler([moi](const MethodCall &appel) -> MethodResult {
        if (!moi)
            return MethodResult();
        const QString &m = appel.method;
        if (m == QLatin1String("poser"))
            moi->poser(appel.arguments.toMap());
        else if (m == QLatin1String("icone"))
            moi->poserIcone(appel.arguments.toString());
        else if (m == QLatin1String("retirer"))
            moi->retirer();
        else if (m == QLatin1String("quitter"))
            QMetaObject::invokeMethod(qApp, &MainWindow::quitterApplication, Qt::QueuedConnection);
        else if (m == QLatin1String("raccourci"))
            return MethodResult(
                moi->raccourci_.enregistrer(appel.arguments.toMap(), moi->fenetre()));
        else if (m == QLatin1String("flux"))
            VeilleMisesAJour::partage().poserFlux(appel.arguments.toMap());
        else if (m == QLatin1String("intervalle"))
            VeilleMisesAJour::partage().poserIntervalle(
                appel.arguments.toInt(VeilleMisesAJour::kIntervalleS));
        else if (m == QLatin1String("verifier"))
            VeilleMisesAJour::partage().verifier();
        else if (m == QLatin1String("rechercher"))
            moi->rechercherMisesAJour();
        else
            return MethodResult::notImplemented();
        return MethodResult();
    });
    if (!raccourciBranche_) {
        raccourciBranche_ = true;
        connect(&raccourci_, &RaccourciGlobal::declenche, this, [this]() {
            if (canal_)
                canal_->notify(QStringLiteral("raccourci"));
        });
        connect(&VeilleMisesAJour::partage(), &VeilleMisesAJour::offreChangee, this,
                &PlateauBureau::poserOffre);
    }
}

QWidget *PlateauBureau::fenetre() const
{
    if (fenetre_)
        return fenetre_;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<MainWindow *>(w))
            return f;
    return nullptr;
}

// The verified update, when there is one, heads the menu; choosing it saves the archive.
void PlateauBureau::poserOffre()
{
    delete offre_.data();
    delete separateurOffre_.data();
    const VeilleMisesAJour &veille = VeilleMisesAJour::partage();
    if (!menu_ || !veille.offre())
        return;
    QAction *avant = menu_->actions().value(0);
    offre_ = new QAction(veille.libelleOffre().replace(u'&', QStringLiteral("&&")), menu_);
    menu_->insertAction(avant, offre_);
    if (avant && !avant->isSeparator())
        separateurOffre_ = menu_->insertSeparator(avant);
    connect(offre_, &QAction::triggered, this, [this]() {
        QString message;
        if (!VeilleMisesAJour::partage().installer(&message) && icone_)
            icone_->showMessage(QStringLiteral("Brivo DAV"), message, QSystemTrayIcon::Warning);
    });
}

void PlateauBureau::poserInitial(std::function<void()> ouvrir, std::function<void()> quitter)
{
    auto *menu = new QMenu();
    menu->addAction(QStringLiteral("Ouvrir Brivo DAV"), this, std::move(ouvrir));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quitter Brivo DAV"), this, std::move(quitter));
    installer(menu, QStringLiteral("Brivo DAV"));
}

void PlateauBureau::poser(const ChannelMap &description)
{
    auto *menu = new QMenu();
    menu->setToolTipsVisible(true);
    remplir(menu, description.value(QStringLiteral("elements")).toList());
    installer(menu, description.value(QStringLiteral("infobulle")).toString());
}

void PlateauBureau::installer(QMenu *menu, const QString &infobulle)
{
    if (!icone_) {
        icone_ = new QSystemTrayIcon(dessiner(nomIcone_), this);
        // A click of either button pops the menu up without raising the window.
        connect(icone_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (menu_ && (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::Context))
                        menu_->popup(QCursor::pos());
                });
    }
    menu->setObjectName(QStringLiteral("menuPlateau"));
    icone_->setToolTip(infobulle);
    icone_->setContextMenu(menu);
    if (menu_)
        menu_->deleteLater();  // the whole menu is replaced on every rebuild
    menu_ = menu;
    poserOffre();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        icone_->show();
}

void PlateauBureau::remplir(QMenu *menu, const ChannelList &elements)
{
    for (const ChannelValue &e : elements) {
        if (e["separateur"].toBool(false)) {
            menu->addSeparator();
            continue;
        }
        auto *item = menu->addAction(e["titre"].toString().replace(u'&', QStringLiteral("&&")));
        item->setEnabled(e["actif"].isBool() ? e["actif"].toBool() : true);
        if (e["infobulle"].isString())
            item->setToolTip(e["infobulle"].toString());
        if (e["sousMenu"].isList()) {
            auto *sous = new QMenu(item->text(), menu);
            remplir(sous, e["sousMenu"].toList());
            item->setMenu(sous);
        } else if (e["id"].isString()) {
            const QString id = e["id"].toString();
            connect(item, &QAction::triggered, this, [this, id]() {
                if (canal_)
                    canal_->notify(QStringLiteral("action"), id);
            });
        }
    }
}

void PlateauBureau::poserIcone(const QString &nom)
{
    nomIcone_ = nom;
    if (icone_)
        icone_->setIcon(dessiner(nom));
}

void PlateauBureau::retirer()
{
    if (menu_)
        menu_->deleteLater();
    if (icone_)
        icone_->deleteLater();
    menu_ = nullptr;
    icone_ = nullptr;
}

namespace {
QMessageBox *boiteMiseAJour(QWidget *fenetre, const QString &texte, QMessageBox::Icon icone)
{
    auto *boite = new QMessageBox(fenetre);
    boite->setObjectName(QStringLiteral("boiteMiseAJour"));
    boite->setWindowTitle(QStringLiteral("Mises à jour"));
    boite->setTextFormat(Qt::PlainText);
    boite->setText(texte);
    boite->setIcon(icone);
    boite->setWindowModality(Qt::WindowModal);
    boite->setAttribute(Qt::WA_DeleteOnClose);
    return boite;
}
}  // namespace

void PlateauBureau::rechercherMisesAJour()
{
    VeilleMisesAJour &veille = VeilleMisesAJour::partage();
    QPointer<PlateauBureau> moi(this);
    const auto montrer = [moi]() {
        if (!moi)
            return;
        VeilleMisesAJour &v = VeilleMisesAJour::partage();
        const auto etat = v.dernierEtat();
        if (v.offre()) {
            QMessageBox *boite = boiteMiseAJour(
                moi->fenetre(),
                QStringLiteral("Brivo DAV %1 est disponible.").arg(v.offre()->version),
                QMessageBox::Information);
            QPushButton *installer =
                boite->addButton(QStringLiteral("Installer"), QMessageBox::AcceptRole);
            boite->addButton(QStringLiteral("Plus tard"), QMessageBox::RejectRole);
            connect(installer, &QPushButton::clicked, moi, [moi]() {
                QString message;
                if (!VeilleMisesAJour::partage().installer(&message) && moi)
                    boiteMiseAJour(moi->fenetre(), message, QMessageBox::Warning)->open();
            });
            boite->open();
        } else if (etat == ResultatMiseAJour::Etat::AJour) {
            boiteMiseAJour(moi->fenetre(), QStringLiteral("Brivo DAV est à jour."),
                           QMessageBox::Information)
                ->open();
        } else {
            boiteMiseAJour(
                moi->fenetre(),
                QStringLiteral("Impossible de vérifier les mises à jour pour le moment."),
                QMessageBox::Warning)
                ->open();
        }
    };
    if (!veille.flux().isValid() || veille.flux().isEmpty()) {
        montrer();
        return;
    }
    auto lien = std::make_shared<QMetaObject::Connection>();
    *lien = connect(&veille, &VeilleMisesAJour::verifiee, this, [lien, montrer]() {
        QObject::disconnect(*lien);
        montrer();
    });
    veille.verifier();
}

QIcon PlateauBureau::dessiner(const QString &nom)
{
    const int taille = 44;
    QPixmap image(taille, taille);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Tray icons are templates: one ink that the desktop's panel reads on light and dark.
    const QColor encre = QApplication::palette().color(QPalette::WindowText);
    p.setPen(QPen(encre, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, taille - 10, taille - 10));
    if (nom.startsWith(QLatin1String("onde"))) {
        // Five bars whose heights travel with the frame.
        const int image0 = nom.mid(4).toInt() % kImages;
        for (int i = 0; i < 5; ++i) {
            const double h = 6 + 12 * std::abs(std::sin((i + image0) * 3.14159 / kImages));
            const double x = 12 + i * 5;
            p.drawLine(QPointF(x, taille / 2.0 - h / 2), QPointF(x, taille / 2.0 + h / 2));
        }
    } else {
        p.setBrush(encre);
        p.drawEllipse(QPointF(taille / 2.0, taille / 2.0), 6, 6);
    }
    return QIcon(image);
}

}  // namespace brivo::runner
