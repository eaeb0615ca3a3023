#include "features/home/creations_rapides.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/bureau/depot_finder.h"
#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo::home {

namespace {

using Ouvrir = CiblesActions::Ouvrir;

// The hook of another feature when it is there, else the module's page.
std::function<QCoro::Task<void>(QWidget *)> ouvrir(Ouvrir CiblesActions::*crochet,
                                                   const char *module)
{
    return [crochet, module](QWidget *contexte) -> QCoro::Task<void> {
        const Ouvrir &f = CrochetsApp::instance().actions.*crochet;
        if (f) {
            co_await f(contexte, QString());
            co_return;
        }
        NavigationApp::openModule(contexte, QString::fromLatin1(module));
    };
}

// One row of the sheet: the glyph in the brand text colour and the label.
class LigneCreation final : public QWidget {
public:
    LigneCreation(QString glyphe, QString libelle)
        : glyphe_(std::move(glyphe)), libelle_(std::move(libelle))
    {
        setMinimumHeight(44);
        setAccessibleName(libelle_);
    }
    [[nodiscard]] QSize sizeHint() const override { return {320, 46}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BrivoIcon::paint(p, QRectF(8, (height() - 20) / 2.0, 20, 20), glyphe_, t.brandText);
        const BrivoTextStyle s = BrivoType(t).body(t.text, 1.0, 500);
        p.setFont(s.font());
        p.setPen(t.text.qcolor());
        p.drawText(QRectF(40, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   libelle_);
        p.fillRect(QRectF(40, height() - t.hairline(), width() - 40, t.hairline()),
                   t.line.qcolor());
    }

private:
    QString glyphe_, libelle_;
};

}  // namespace

bool _avecIA()
{
    const auto &u = AppSession::instance().user();
    return u && (u->isSuperuser || u->hasPerm(QStringLiteral("ai_assistant")));
}

const std::vector<CreationRapideAccueil> &creationsRapides()
{
    static const std::vector<CreationRapideAccueil> table = {
        {QStringLiteral("message"),
         QStringLiteral("Nouveau message"),
         QStringLiteral("chat"),
         {QStringLiteral("messagerie")},
         [](QWidget *) -> QCoro::Task<void> {
             if (const auto &f = CrochetsApp::instance().actions.nouvelleConversation)
                 f();
             NavigationApp::goTab(QStringLiteral("/messagerie"));
             co_return;
         }},
        {QStringLiteral("tache"),
         QStringLiteral("Nouvelle tâche"),
         QStringLiteral("kanban"),
         {QStringLiteral("kanban")},
         [](QWidget *c) -> QCoro::Task<void> { co_await nouvelleTache(c); }},
        {QStringLiteral("rdv"),
         QStringLiteral("Nouveau rendez-vous"),
         QStringLiteral("calendar"),
         {QStringLiteral("calendar")},
         [](QWidget *c) -> QCoro::Task<void> {
             const std::function<QCoro::Task<void>(QWidget *)> f =
                 ouvrir(_avecIA() ? &CiblesActions::evenementIA : &CiblesActions::nouvelEvenement,
                        "calendar");
             QCoro::Task<void> t = f(c);
             co_await std::move(t);
         }},
        {QStringLiteral("devis"),
         QStringLiteral("Nouveau devis"),
         QStringLiteral("billing"),
         {QStringLiteral("billing")},
         ouvrir(&CiblesActions::assistantDevis, "commerce_billing")},
        {QStringLiteral("client"),
         QStringLiteral("Nouveau client"),
         QStringLiteral("contacts"),
         {QStringLiteral("crm")},
         ouvrir(&CiblesActions::contactIA, "crm")},
        {QStringLiteral("produit"),
         QStringLiteral("Nouveau produit"),
         QStringLiteral("shop"),
         {QStringLiteral("shop")},
         [](QWidget *) -> QCoro::Task<void> {
             co_await NavigationApp::push(QStringLiteral("/produit-ia"));
         }},
    };
    return table;
}

std::vector<CreationRapideAccueil> creationsPour(const UserModel &user)
{
    std::vector<CreationRapideAccueil> out;
    for (const CreationRapideAccueil &c : creationsRapides()) {
        bool permis = user.isSuperuser;
        for (const QString &p : c.permissions)
            permis = permis || user.hasPerm(p);
        if (permis)
            out.push_back(c);
    }
    return out;
}

QCoro::Task<void> ouvrirCreer(QWidget *contexte, UserModel user)
{
    QPointer<QWidget> garde(contexte);
    std::vector<CreationRapideAccueil> entrees = creationsPour(user);
    const auto message = std::find_if(entrees.begin(), entrees.end(), [](const auto &e) {
        return e.id == QLatin1String("message");
    });
    if (message != entrees.end() && message != entrees.begin())
        std::rotate(entrees.begin(), message, message + 1);
    if (entrees.empty()) {
        if (garde)
            BrivoToast::show(garde, QStringLiteral("Rien à créer avec ton rôle dans ce projet."));
        co_return;
    }
    BrivoSheetOptions o;
    o.title = QStringLiteral("Créer");
    o.icon = QStringLiteral("plus");
    // Named before the wait: g++ 12 destroys a temporary of a co_await expression twice.
    std::function<QWidget *(BrivoSheet &)> construire =
        [entrees](BrivoSheet &feuille) -> QWidget * {
        auto *liste = new QWidget;
        liste->setObjectName(QStringLiteral("liste-creer"));
        auto *col = new QVBoxLayout(liste);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        QPointer<BrivoSheet> f(&feuille);
        for (int i = 0; i < int(entrees.size()); ++i) {
            const CreationRapideAccueil &e = entrees[std::size_t(i)];
            col->addWidget(
                new BrivoPressable(new LigneCreation(e.glyphe, e.libelle), {[f, i]() {
                                                                                if (f)
                                                                                    f->close(i);
                                                                            },
                                                                            {},
                                                                            0.98,
                                                                            e.libelle,
                                                                            10}));
        }
        return liste;
    };
    QCoro::Task<QVariant> feuille = showBrivoSheet(contexte, construire, o);
    const QVariant choix = co_await std::move(feuille);
    bool ok = false;
    const int i = choix.toInt(&ok);
    if (!ok || i < 0 || i >= int(entrees.size()))
        co_return;
    QWidget *racine = NavigationApp::rootContext();
    QWidget *cible = racine ? racine : garde.data();
    if (!cible)
        co_return;
    co_await entrees[std::size_t(i)].action(cible);
}

LireTableaux &lireTableaux()
{
    static LireTableaux lire = []() -> QCoro::Task<std::vector<TableauKanban>> {
        std::vector<TableauKanban> out;
        try {
            std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
            if (!client)
                co_return out;
            const HttpResponse r = co_await client->get(QStringLiteral("/kanban/boards/"));
            const Json *liste =
                r.json ? (r.json->is_array() ? &*r.json : member(*r.json, "results")) : nullptr;
            if (liste && liste->is_array())
                for (const Json &b : *liste)
                    if (b.is_object())
                        out.push_back({textOrNumberOf(b, "slug").value_or(QString()),
                                       textOf(b, "title").value_or(QString())});
        } catch (const std::exception &) {
            out.clear();
        }
        co_return out;
    };
    return lire;
}

OuvrirCarteIA &ouvrirCarteIA()
{
    static OuvrirCarteIA o;
    return o;
}

QCoro::Task<void> nouvelleTache(QWidget *contexte, QString texte)
{
    QPointer<QWidget> garde(contexte);
    std::vector<TableauKanban> tableaux;
    if (_avecIA() && lireTableaux())
        tableaux = co_await lireTableaux()();
    if (!garde)
        co_return;
    const CiblesActions &a = CrochetsApp::instance().actions;
    if (tableaux.empty()) {
        if (a.tacheRapide) {
            const bool creee = co_await a.tacheRapide(contexte);
            if (creee && garde)
                BrivoToast::success(garde, QStringLiteral("Tâche créée"));
        } else if (a.nouvelleTache) {
            co_await a.nouvelleTache(contexte, texte);
        } else {
            NavigationApp::openModule(garde, QStringLiteral("kanban"));
        }
        co_return;
    }
    TableauKanban choisi = tableaux.front();
    if (tableaux.size() > 1) {
        BrivoSheetOptions o;
        o.title = QStringLiteral("Dans quel tableau ?");
        o.icon = QStringLiteral("kanban");
        std::function<QWidget *(BrivoSheet &)> contenu =
            [tableaux](BrivoSheet &sheet) -> QWidget * {
            QPointer<BrivoSheet> s(&sheet);
            auto *liste = new QWidget;
            liste->setObjectName(QStringLiteral("liste-tableaux"));
            auto *col = new QVBoxLayout(liste);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(2);
            for (int i = 0; i < int(tableaux.size()); ++i) {
                BrivoLigne::Options lo;
                lo.title = tableaux[std::size_t(i)].titre;
                lo.icon = QStringLiteral("kanban");
                lo.onTap = [s, i]() {
                    if (s)
                        s->close(i);
                };
                col->addWidget(new BrivoLigne(std::move(lo)));
            }
            return liste;
        };
        const QVariant v = co_await showBrivoSheet(garde, std::move(contenu), std::move(o));
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!garde || !v.isValid() || !ok || i < 0 || i >= int(tableaux.size()))
            co_return;
        choisi = tableaux[std::size_t(i)];
    }
    if (ouvrirCarteIA())
        co_await ouvrirCarteIA()(garde, choisi, texte);
    else if (a.nouvelleTache)
        co_await a.nouvelleTache(garde, texte);
    else
        NavigationApp::openModule(garde, QStringLiteral("kanban"));
}

const void *&VoileDepotMac::partageEntrant()
{
    static const void *hote = nullptr;
    return hote;
}

VoileDepotMac::VoileDepotMac(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("voile-depot"));
    // The drop itself goes to the window: the veil lets the pointer through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    connect(&DepotFinder::instance(), &DepotFinder::survolChange, this, &VoileDepotMac::suivre);
    suivre();
}

bool VoileDepotMac::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void VoileDepotMac::suivre()
{
    const DepotFinder &d = DepotFinder::instance();
    affiche_ = d.survol().has_value() && partageEntrant() && d.hoteActif() == partageEntrant();
    setVisible(affiche_);
    if (affiche_)
        raise();
    update();
}

QString VoileDepotMac::titre() const
{
    return _avecIA() ? QStringLiteral("Dépose : Brivo IA le range pour toi")
                     : QStringLiteral("Dépose pour l’envoyer");
}

QString VoileDepotMac::ligne() const
{
    return _avecIA() ? QStringLiteral(
               "Tu choisis ensuite : Brivo IA, ton Drive ou une "
               "conversation.")
                     : QStringLiteral("Dans ton Drive ou une conversation.");
}

void VoileDepotMac::paintEvent(QPaintEvent *)
{
    if (!affiche_)
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF carte = QRectF(rect()).adjusted(8, 8, -8, -8);
    QColor fond(t.surface);
    fond.setAlphaF(0.88);
    p.setPen(QPen(QColor(t.brand), 2));
    p.setBrush(fond);
    p.drawRoundedRect(carte.adjusted(1, 1, -1, -1), 14, 14);
    const BrivoType type(t);
    const BrivoTextStyle st = type.body(t.text, 1.1, 600);
    const BrivoTextStyle sl = type.body(t.text2, 0.9);
    const QPointF c = carte.center();
    const QString glyphe = _avecIA() ? QStringLiteral("ai") : QStringLiteral("chat");
    const QImage image = BrivoIcon::render(BrivoIcon::path(glyphe), 32, t.brand);
    p.drawImage(QRectF(c.x() - 16, c.y() - 50, 32, 32), image);
    p.setFont(st.font());
    p.setPen(st.color.qcolor());
    p.drawText(QRectF(carte.left(), c.y() - 8, carte.width(), 26), Qt::AlignCenter, titre());
    p.setFont(sl.font());
    p.setPen(sl.color.qcolor());
    p.drawText(QRectF(carte.left(), c.y() + 20, carte.width(), 22), Qt::AlignCenter, ligne());
}

}  // namespace brivo::home
