#include "features/chat/composer/chat_composer.h"
#include "features/chat/composer/composer_regles.h"
#include "features/chat/core/chat_store.h"
#include "features/chat/core/content.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace brivo::chat::composer {
namespace {

Member membre(std::int64_t id, QString nom, QString role = QStringLiteral("member"))
{
    Member m;
    m.userId = id;
    m.name = std::move(nom);
    m.role = std::move(role);
    return m;
}

TEST(ComposerRegles, TokensReplaceLongestNamesFirstAndComeBack)
{
    const Noms noms{{QStringLiteral("Prénom"), 12}, {QStringLiteral("Prénom-Composé"), 13}};
    EXPECT_EQ(versJetons("Salut @Prénom-Composé et @Prénom !", noms), "Salut @[13] et @[12] !");
    Noms restaures;
    const auto nomDe = [](std::int64_t id) {
        return id == 12 ? QStringLiteral("Prénom") : QString();
    };
    // An unknown id keeps its token.
    EXPECT_EQ(versNoms("@[12] et @[99]", nomDe, restaures), "@Prénom et @[99]");
    EXPECT_EQ(restaures.value(QStringLiteral("Prénom")), 12);
    EXPECT_EQ(mentionsAEnvoyer("@[12] @[12] @tous", true), (std::vector<Json>{12, "tous"}));
    EXPECT_EQ(mentionsAEnvoyer("@tous", false), std::vector<Json>{});
    EXPECT_EQ(mentionsAEnvoyer("@toussaint", true), std::vector<Json>{});
}

TEST(ComposerRegles, MentionBeingTypedAndSuggestions)
{
    struct Cas {
        const char *avant;
        std::optional<QString> attendu;
    };
    const Cas cas[] = {{"@", QString()},
                       {"Salut @Lé", QStringLiteral("Lé")},
                       {"camille@brivo", std::nullopt},  // an e-mail address
                       {"@Léa ", std::nullopt},
                       {"@a@b", std::nullopt}};
    for (const Cas &c : cas)
        EXPECT_EQ(mentionEnCours(QString::fromUtf8(c.avant)), c.attendu) << c.avant;
    EXPECT_EQ(plier(QStringLiteral("ÉlÈve Cœur Ñandú")), "eleve cour nandu");

    ConvSummary groupe(ConvKey::group(1));
    for (int i = 1; i <= 8; ++i)
        groupe.members.push_back(membre(i, QStringLiteral("Membre %1").arg(i)));
    const auto tous = suggestions(groupe, QString(), 1);
    ASSERT_EQ(tous.size(), 6u);  // "tous" and five members, me left out
    EXPECT_EQ(tous[0].userId, kTous);
    EXPECT_EQ(tous[1].userId, 2);
    EXPECT_EQ(suggestions(groupe, QStringLiteral("membre 7"), 1).size(), 1u);
    EXPECT_TRUE(suggestions(ConvSummary(ConvKey::dm(2)), QString(), 1).empty());

    EXPECT_EQ(insererMention("Salut @Lé suite", 9, "Léa Martin").texte, "Salut @Léa Martin  suite");
    EXPECT_EQ(insererMention("Salut @Lé suite", 9, "Léa Martin").curseur, 18);
}

TEST(ComposerRegles, EnterKeyAndBlocking)
{
    struct Cas {
        const char *nom;
        Qt::KeyboardModifiers mods;
        bool composition, repetition, ouvertes, complete;
        Entree attendu;
    };
    const Cas cas[] = {
        {"ctrl", Qt::ControlModifier, false, false, false, true, Entree::sautDeLigne},
        {"meta", Qt::MetaModifier, false, false, false, true, Entree::sautDeLigne},
        {"ctrl while composing", Qt::ControlModifier, true, false, false, true,
         Entree::laisserAuChamp},
        {"shift", Qt::ShiftModifier, false, false, false, true, Entree::laisserAuChamp},
        {"composing", Qt::NoModifier, true, false, false, true, Entree::laisserAuChamp},
        {"repeat", Qt::NoModifier, false, true, false, true, Entree::avaler},
        {"suggestions", Qt::NoModifier, false, false, true, false, Entree::completerMention},
        {"exact name typed", Qt::NoModifier, false, false, true, true, Entree::envoyer},
        {"plain", Qt::NoModifier, false, false, false, true, Entree::envoyer},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(toucheEntree(c.mods, c.composition, c.repetition, c.ouvertes, c.complete),
                  c.attendu)
            << c.nom;

    ConvSummary g(ConvKey::group(1));
    g.onlyAdminsSend = true;
    g.members = {membre(1, "Moi"), membre(2, "Admin", "admin")};
    EXPECT_EQ(blocage(g, 1), "Seuls les admins peuvent envoyer des messages");
    EXPECT_EQ(blocage(g, 2), std::nullopt);
}

void touche(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

TEST(ChatComposerTest, SuggestionsEditAndBlockingInTheBar)
{
    ChatStore &store = ChatStore::instance();
    const ConvKey key = ConvKey::group(501);
    const SummaryPtr s = store.summary(key, QStringLiteral("Équipe"));
    s->members = {membre(2, "Léa Martin"), membre(3, "Paul Durand")};
    ChatComposer bar(key, [](std::int64_t id) {
        return id == 2 ? QStringLiteral("Léa Martin") : QStringLiteral("Paul Durand");
    });
    bar.resize(600, 200);
    QPlainTextEdit *champ = bar.champ();

    champ->setPlainText(QStringLiteral("Salut @Lé"));
    champ->moveCursor(QTextCursor::End);
    // The change handler reads the caret, now at the end.
    emit champ->textChanged();
    ASSERT_EQ(bar.suggestionsVue()->count(), 1);
    // Enter takes the suggestion and sends nothing.
    touche(champ, Qt::Key_Return);
    EXPECT_EQ(champ->toPlainText(), "Salut @Léa Martin ");
    EXPECT_EQ(bar.noms().value(QStringLiteral("Léa Martin")), 2);

    // Ctrl+Enter: a line break.
    touche(champ, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(champ->toPlainText(), "Salut @Léa Martin \n");

    // An edit replaces the text; cancelling it brings back what was typed.
    auto m = std::make_shared<Msg>(key, 7, 3, ChatTime::fromMs(1));
    m->content = std::make_shared<TextContent>(QStringLiteral("Bonjour @[2]"));
    bar.setEdition(m);
    EXPECT_EQ(champ->toPlainText(), "Bonjour @Léa Martin");
    EXPECT_EQ(bar.titreBandeau(), "Modifier le message");
    bar.setEdition(nullptr);
    EXPECT_EQ(champ->toPlainText(), "Salut @Léa Martin \n");

    // The rule changes with the summary, without reopening.
    s->onlyAdminsSend = true;
    s->notify();
    EXPECT_EQ(bar.texteBlocage(), "Seuls les admins peuvent envoyer des messages");
    s->onlyAdminsSend = false;
    s->notify();
    EXPECT_EQ(bar.texteBlocage(), std::nullopt);
}

}  // namespace
}  // namespace brivo::chat::composer
