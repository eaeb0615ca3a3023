#include "design/components/feuille_raccourcis.h"

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_menu_bouton.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"

#include <QPointer>
#include <QVBoxLayout>

namespace brivo {

namespace {

bool &drapeau()
{
    static bool open = false;
    return open;
}

const QString kPartout = QStringLiteral("Partout");

QString touche(QKeyCombination k) { return libelleTouche(k); }

RaccourciEcran partout(QString affichage, QString libelle)
{
    RaccourciEcran r;
    r.texte = std::move(affichage);
    r.libelle = std::move(libelle);
    r.groupe = kPartout;
    return r;
}

}  // namespace

const QString FeuilleRaccourcis::kTitre = QStringLiteral("Raccourcis clavier");

QString FeuilleRaccourcis::note()
{
    return QStringLiteral("Cet écran n’a pas de raccourci à lui. %1 y trouve tout le reste.")
        .arg(touche(Qt::CTRL | Qt::Key_K));
}

bool FeuilleRaccourcis::ouverte() { return drapeau(); }

FeuilleRaccourcis::Contenu FeuilleRaccourcis::contenu()
{
    const RegistreRaccourcis &reg = RegistreRaccourcis::instance();
    std::vector<RaccourciEcran> ecran;
    for (const RaccourciEcran &r : reg.raccourcis())
        if (!r.affichage().isEmpty())
            ecran.push_back(r);

    std::vector<RaccourciEcran> globaux;
    globaux.push_back(partout(touche(Qt::CTRL | Qt::Key_K),
                              QStringLiteral("Rechercher, aller ou lancer une commande")));
    globaux.push_back(partout(touche(Qt::CTRL | Qt::Key_J), QStringLiteral("Demander à Brivo IA")));
    if (const RaccourcisEcran *n = reg.nouveau()) {
        const QString label = n->commandes().libelleNouveau;
        globaux.push_back(partout(touche(Qt::CTRL | Qt::Key_N),
                                  label.isEmpty() ? QStringLiteral("Nouveau") : label));
    }
    if (reg.rechercher())
        globaux.push_back(
            partout(touche(Qt::CTRL | Qt::Key_F), QStringLiteral("Rechercher dans la liste")));
    if (reg.actualiser())
        globaux.push_back(partout(touche(Qt::CTRL | Qt::Key_R), QStringLiteral("Actualiser")));
    globaux.push_back(
        partout(touche(Qt::CTRL | Qt::Key_1) + QStringLiteral(" … ") + touche(Qt::CTRL | Qt::Key_4),
                QStringLiteral("Accueil, Messagerie, Apps…")));
    globaux.push_back(partout(touche(Qt::CTRL | Qt::Key_BracketLeft) + QStringLiteral("  ")
                                  + touche(Qt::CTRL | Qt::Key_BracketRight),
                              QStringLiteral("Précédent, suivant")));
    globaux.push_back(
        partout(touche(Qt::CTRL | Qt::Key_Slash), QStringLiteral("Afficher les raccourcis")));

    Contenu out;
    out.note = ecran.empty();
    auto ranger = [&out](const RaccourciEcran &r) {
        for (Groupe &g : out.groupes)
            if (g.nom == r.groupe) {
                g.entrees.push_back(r);
                return;
            }
        out.groupes.push_back({r.groupe, {r}});
    };
    for (const RaccourciEcran &r : ecran)
        ranger(r);
    for (const RaccourciEcran &r : globaux)
        ranger(r);
    return out;
}

QCoro::Task<void> FeuilleRaccourcis::ouvrir(QWidget *context)
{
    if (drapeau())
        co_return;
    const Contenu contenu = FeuilleRaccourcis::contenu();
    drapeau() = true;
    auto builder = [contenu](BrivoSheet &sheet) -> QWidget * {
        const BrivoTokens t = BrivoTokens::of(&sheet);
        auto *column = new QWidget;
        auto *l = new QVBoxLayout(column);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        if (contenu.note) {
            auto *n = new BrivoTextLabel(note(), BrivoType(t).body(t.text2, 0.88), 3);
            n->setContentsMargins(0, 0, 0, 12);
            l->addWidget(n);
        }
        QPointer<BrivoSheet> guard(&sheet);
        for (const Groupe &g : contenu.groupes) {
            std::vector<QWidget *> rows;
            for (const RaccourciEcran &r : g.entrees) {
                BrivoListRow::Options o;
                o.title = r.libelle;
                o.trailing = new ToucheClavier(r.affichage());
                o.dense = true;
                if (r.action) {
                    const auto action = r.action;
                    // Closes the sheet first, then runs the shortcut.
                    o.onTap = [guard, action]() {
                        if (guard)
                            guard->close();
                        action();
                    };
                }
                rows.push_back(new BrivoListRow(std::move(o)));
            }
            l->addWidget(
                new BrivoListSection({g.nom, nullptr, std::move(rows), QMargins(0, 0, 0, 18), 16}));
        }
        return column;
    };
    BrivoSheetOptions options;
    options.title = kTitre;
    options.actions = {{QStringLiteral("Fermer"), [](BrivoSheet &s) { s.close(); },
                        BrivoButtonVariant::Secondary}};
    std::function<QWidget *(BrivoSheet &)> construire = builder;
    try {
        QCoro::Task<QVariant> sheet =
            showBrivoSheet(context, std::move(construire), std::move(options));
        co_await std::move(sheet);
    } catch (...) {
        drapeau() = false;
        throw;
    }
    drapeau() = false;
}

}  // namespace brivo
