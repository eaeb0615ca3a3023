// The alert sheet of MainWindow: a window-modal message box answering the chosen index.

#include "runner/main_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

namespace brivo::runner {

namespace {

// Escape and Ctrl+. choose the cancel button; both are consumed even without one.
class ClavierAlerte final : public QObject {
public:
    ClavierAlerte(QMessageBox *boite, std::optional<qint64> annuler,
                  std::function<void(qint64)> choisir)
        : QObject(boite), annuler_(annuler), choisir_(std::move(choisir))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *touche = static_cast<QKeyEvent *>(event);
        const bool echap = touche->key() == Qt::Key_Escape;
        const bool point =
            touche->key() == Qt::Key_Period && (touche->modifiers() & Qt::ControlModifier);
        if (!echap && !point)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (annuler_)
            choisir_(*annuler_);
        return true;
    }

private:
    std::optional<qint64> annuler_;
    std::function<void(qint64)> choisir_;
};

}  // namespace

void MainWindow::montrerAlerte(const ChannelValue &arguments, std::function<void(qint64)> fini)
{
    QStringList boutons;
    bool textes = arguments["boutons"].isList();
    for (const ChannelValue &b : arguments["boutons"].toList()) {
        textes = textes && b.isString();
        boutons << b.toString();
    }
    if (!textes)
        boutons.clear();
    const qint64 n = boutons.size();
    if (n == 0 || alerte_ || !isVisible()) {
        fini(-1);
        return;
    }
    const ChannelValue &vAnnuler = arguments["annuler"];
    const ChannelValue &vDestructif = arguments["destructif"];
    const std::optional<qint64> annuler =
        vAnnuler.isNumber() ? std::optional<qint64>(qint64(vAnnuler.toDouble())) : std::nullopt;
    const std::optional<qint64> destructif =
        vDestructif.isNumber() ? std::optional<qint64>(qint64(vDestructif.toDouble()))
                               : std::nullopt;
    const bool critique = arguments["critique"].toBool(false);
    const auto dansLaListe = [n](std::optional<qint64> i) { return i && *i >= 0 && *i < n; };

    auto *boite = new QMessageBox(this);
    boite->setAttribute(Qt::WA_DeleteOnClose);
    boite->setWindowModality(Qt::WindowModal);
    // The texts come from outside (a server's message, say): shown as written, never as rich
    // text with its links and images.
    boite->setTextFormat(Qt::PlainText);
    boite->setText(arguments["titre"].toString());
    boite->setInformativeText(arguments["message"].toString());
    if (auto *informatif =
            boite->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        informatif->setTextFormat(Qt::PlainText);
        informatif->setOpenExternalLinks(false);
    }
    if (critique)
        boite->setIcon(QMessageBox::Critical);
    else
        boite->setIcon(dansLaListe(destructif) ? QMessageBox::Warning : QMessageBox::Information);

    std::vector<QPushButton *> liste;
    for (const QString &titre : boutons) {
        QPushButton *bouton = boite->addButton(titre, QMessageBox::ActionRole);
        bouton->setAutoDefault(false);
        liste.push_back(bouton);
    }
    // Return: the first button, or the cancel button when a destructive one is marked.
    if (dansLaListe(destructif)) {
        liste[std::size_t(*destructif)]->setProperty("destructif", true);
        if (dansLaListe(annuler))
            boite->setDefaultButton(liste[std::size_t(*annuler)]);
    } else {
        boite->setDefaultButton(liste.front());
    }

    // One answer: the first of a click, a key or the box going away.
    auto reponse = std::make_shared<std::function<void(qint64)>>(std::move(fini));
    auto repondre = [reponse, annuler, n](qint64 choix) {
        if (!*reponse)
            return;
        const auto envoyer = std::move(*reponse);
        *reponse = nullptr;
        if (choix >= 0 && choix < n)
            envoyer(choix);
        else
            envoyer(annuler.value_or(-1));
    };
    const std::optional<qint64> cleAnnuler = dansLaListe(annuler) ? annuler : std::nullopt;
    auto *clavier = new ClavierAlerte(boite, cleAnnuler, [boite, repondre](qint64 i) {
        repondre(i);
        boite->done(QDialog::Rejected);
    });
    boite->installEventFilter(clavier);
    for (QPushButton *b : liste)
        b->installEventFilter(clavier);
    connect(boite, &QMessageBox::buttonClicked, boite, [liste, repondre](QAbstractButton *b) {
        const auto it = std::find(liste.begin(), liste.end(), b);
        repondre(it == liste.end() ? -1 : qint64(it - liste.begin()));
    });
    connect(boite, &QObject::destroyed, this, [repondre]() { repondre(-1); });
    alerte_ = boite;
    boite->open();
}

}  // namespace brivo::runner
