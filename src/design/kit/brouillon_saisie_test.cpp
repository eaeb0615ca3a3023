// Drafts of typed text: kept per server, user and field, never overwriting a pre-filled
// field, removed when the field is emptied.

#include "design/kit/brouillon_saisie.h"

#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"

#include <QLineEdit>

namespace brivo {
namespace {

// A line edit seen as a draft source, as screens adapt their fields.
class LineSource final : public BrivoTexteSource {
public:
    explicit LineSource(QLineEdit *edit) : edit_(edit)
    {
        connect(edit, &QLineEdit::textChanged, this, &BrivoTexteSource::change);
    }
    QString texte() const override { return edit_->text(); }
    void remplir(const QString &text) override
    {
        edit_->setText(text);
        edit_->setCursorPosition(int(text.size()));
    }

private:
    QLineEdit *edit_;
};

class BrouillonTest : public test::StorageFixture {
protected:
    void signIn(const QString &server, std::int64_t user)
    {
        ActiveServerState::instance().reset();
        ActiveServerState::instance().setActiveServerId(server);
        UserModel u;
        u.id = user;
        AppSession::instance().setUser(u);
    }
    std::optional<QString> stored(const QString &key)
    {
        return PreferencesStore::instance().string(key);
    }
};

TEST_F(BrouillonTest, KeepsOneDraftPerServerUserAndField)
{
    signIn(QStringLiteral("srv-a"), 7);
    QLineEdit edit;
    LineSource source(&edit);
    BrouillonSaisie keeper(&source, QStringLiteral("studio:mon-app"));
    EXPECT_EQ(keeper.storageKey(), QStringLiteral("saisie.brouillon@srv-a#7:studio:mon-app"));
    test::pumpEvents();
    edit.setText(QStringLiteral("Bonjour l’équipe"));
    EXPECT_EQ(stored(keeper.storageKey()), QStringLiteral("Bonjour l’équipe"));
    edit.setText(QStringLiteral("   "));
    EXPECT_FALSE(stored(keeper.storageKey())) << "only spaces removes the draft";
    edit.setText(QStringLiteral("Suite demain"));
    keeper.fermer();

    // Another user of the same server, and the same user on another server: separate drafts.
    signIn(QStringLiteral("srv-a"), 8);
    EXPECT_EQ(BrouillonSaisie::cle(QStringLiteral("studio:mon-app")),
              QStringLiteral("saisie.brouillon@srv-a#8:studio:mon-app"));
    QLineEdit other;
    LineSource otherSource(&other);
    BrouillonSaisie second(&otherSource, QStringLiteral("studio:mon-app"));
    test::pumpEvents();
    EXPECT_TRUE(other.text().isEmpty());

    signIn(QStringLiteral("srv-a"), 7);
    QLineEdit again;
    LineSource againSource(&again);
    BrouillonSaisie third(&againSource, QStringLiteral("studio:mon-app"));
    test::pumpEvents();
    EXPECT_EQ(again.text(), QStringLiteral("Suite demain"));
    EXPECT_EQ(again.cursorPosition(), 12);
}

TEST_F(BrouillonTest, NeverOverwritesAndStopsWhenClosed)
{
    signIn(QStringLiteral("srv-b"), 3);
    PreferencesStore::instance().setString(BrouillonSaisie::cle(QStringLiteral("site:12")),
                                           QStringLiteral("ancien"));
    QLineEdit prefilled;
    LineSource a(&prefilled);
    BrouillonSaisie keeper(&a, QStringLiteral("site:12"));
    prefilled.setText(QStringLiteral("du titre"));  // the screen fills it before the read
    test::pumpEvents();
    EXPECT_EQ(prefilled.text(), QStringLiteral("du titre"));

    PreferencesStore::instance().setString(BrouillonSaisie::cle(QStringLiteral("site:13")),
                                           QStringLiteral("gardé"));
    QLineEdit closedEarly;
    LineSource b(&closedEarly);
    BrouillonSaisie early(&b, QStringLiteral("site:13"));
    early.fermer();
    test::pumpEvents();
    EXPECT_TRUE(closedEarly.text().isEmpty());
    EXPECT_EQ(stored(early.storageKey()), QStringLiteral("gardé")) << "closing keeps the draft";
}

}  // namespace
}  // namespace brivo
