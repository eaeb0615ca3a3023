#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/storage/storage_test_support.h"
#include "core/vault/cle_biometrique.h"
#include "core/vault/vault_service.h"
#include "core/vault/vault_storage.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

// The owner's authentication as a test sets it: what it offers, what it answers, its prompts.
struct FausseAuthentification final : AuthentificationProprietaire {
    bool bio = false;
    bool owner = true;
    bool reponse = true;
    QStringList raisons;
    bool biometrie() const override { return bio; }
    bool proprietaire() const override { return owner; }
    QCoro::Task<bool> verifier(QString raison) override
    {
        raisons.append(raison);
        co_return reponse;
    }
};

class VaultTest : public test::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        auth = std::make_shared<FausseAuthentification>();
        VaultService::setAuthentification(auth);
        VaultService::lock();
    }
    void TearDown() override
    {
        VaultService::setAuthentification(nullptr);
        VaultService::lock();
        CanalMac::setMessagerie(nullptr);
        StorageFixture::TearDown();
    }
    std::shared_ptr<FausseAuthentification> auth;
};

TEST_F(VaultTest, EnabledOnlyForTheExactText)
{
    EXPECT_FALSE(test::runTask(VaultStorage::isEnabled()));
    for (const char *texte : {"false", "TRUE", "true ", "1", ""}) {
        test::runTask(keychain_->write(VaultStorage::kEnabled, QString::fromLatin1(texte)));
        EXPECT_FALSE(test::runTask(VaultStorage::isEnabled())) << texte;
    }
    test::runTask(VaultStorage::setEnabled(true));
    EXPECT_TRUE(test::runTask(VaultStorage::isEnabled()));
}

TEST_F(VaultTest, SavedSignInNeedsTheOwnerAndAWellFormedItem)
{
    const QString id = QStringLiteral("srv-1");
    EXPECT_FALSE(test::runTask(VaultStorage::hasCredentials(id)));
    test::runTask(VaultStorage::saveCredentials(QStringLiteral("camille@x.fr"),
                                                QStringLiteral(" mot de passe "), id));
    EXPECT_TRUE(test::runTask(VaultStorage::hasCredentials(id)));
    EXPECT_TRUE(auth->raisons.isEmpty());  // testing its presence never prompts
    // Not readable before the owner authenticated.
    EXPECT_FALSE(test::runTask(VaultStorage::getCredentials(id)).has_value());
    ASSERT_TRUE(test::runTask(VaultService::authenticate(QStringLiteral("Te connecter à Démo"))));
    EXPECT_EQ(auth->raisons, QStringList{QStringLiteral("Te connecter à Démo")});
    const auto lu = test::runTask(VaultStorage::getCredentials(id));
    ASSERT_TRUE(lu.has_value());
    EXPECT_EQ(lu->email, QStringLiteral("camille@x.fr"));
    EXPECT_EQ(lu->password, QStringLiteral(" mot de passe "));

    struct Cas {
        const char *nom;
        const char *texte;
    };
    const Cas malformes[] = {{"objet vide", "{}"},
                             {"liste", "[\"a\", \"b\"]"},
                             {"pas du JSON", "camille:secret"},
                             {"mot de passe non texte", "{\"email\":\"a@b.fr\",\"password\":12}"},
                             {"trop profond",
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                              "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}};
    for (const Cas &c : malformes) {
        test::runTask(
            keychain_->write(VaultStorage::credentialsKey(id), QString::fromUtf8(c.texte)));
        EXPECT_FALSE(test::runTask(VaultStorage::getCredentials(id)).has_value()) << c.nom;
    }
    VaultService::lock();
    EXPECT_FALSE(VaultService::isUnlocked());
    test::runTask(VaultStorage::deleteCredentials(id));
    EXPECT_FALSE(test::runTask(VaultStorage::hasCredentials(id)));
}

TEST_F(VaultTest, WriteFailuresReachTheCaller)
{
    keychain_->setFailingKeys(
        {VaultStorage::credentialsKey(QStringLiteral("srv-1")), VaultStorage::kEnabled});
    EXPECT_THROW(test::runTask(VaultStorage::saveCredentials(
                     QStringLiteral("a@b.fr"), QStringLiteral("x"), QStringLiteral("srv-1"))),
                 KeychainError);
    EXPECT_THROW(test::runTask(VaultStorage::setEnabled(true)), KeychainError);
    // Reads answer the negative value instead.
    EXPECT_FALSE(test::runTask(VaultStorage::hasCredentials(QStringLiteral("srv-1"))));
    EXPECT_FALSE(test::runTask(VaultStorage::isEnabled()));
}

TEST_F(VaultTest, AvailabilityLabelsAndPrompt)
{
    struct Cas {
        const char *nom;
        bool bio, owner;
        VaultAvailability attendu;
        const char *libelle;
    };
    const Cas cas[] = {
        {"mot de passe du compte", false, true, VaultAvailability::deviceCredential, "Code PIN"},
        {"rien", false, false, VaultAvailability::none, "Biométrie indisponible"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auth->bio = c.bio;
        auth->owner = c.owner;
        auth->raisons.clear();
        const VaultAvailability a = test::runTask(VaultService::checkAvailability());
        EXPECT_EQ(a, c.attendu);
        EXPECT_EQ(VaultService::biometricLabel(a), QString::fromUtf8(c.libelle));
        const bool ok =
            test::runTask(VaultService::authenticate(QStringLiteral("Protéger Brivo DAV")));
        EXPECT_EQ(ok, c.owner);
        EXPECT_EQ(VaultService::isUnlocked(), c.owner);
        EXPECT_EQ(auth->raisons.size(), c.owner ? 1 : 0);  // nothing shown when unavailable
        VaultService::lock();
    }
    auth->owner = true;
    auth->reponse = false;  // cancelled or wrong password
    EXPECT_FALSE(test::runTask(VaultService::authenticate(QStringLiteral("r"))));
    EXPECT_FALSE(VaultService::isUnlocked());
}

TEST_F(VaultTest, PamWithoutPromptIsUnavailableAndRefusesAWrongPassword)
{
    VaultService::setAuthentification(std::make_shared<AuthentificationPam>());
    AuthentificationPam::setDemande({});
    EXPECT_EQ(test::runTask(VaultService::checkAvailability()), VaultAvailability::none);
    EXPECT_FALSE(test::runTask(VaultService::verifierIdentite(QStringLiteral("r"))));

    // With a prompt that answers a wrong password, the system's check refuses it.
    int demandes = 0;
    AuthentificationPam::setDemande([&demandes](QString) -> QCoro::Task<std::optional<QString>> {
        ++demandes;
        co_return QStringLiteral("certainement-pas-le-bon-mot-de-passe");
    });
    EXPECT_EQ(test::runTask(VaultService::checkAvailability()),
              VaultAvailability::deviceCredential);
    EXPECT_FALSE(test::runTask(VaultService::authenticate(QStringLiteral("r")), 30000));
    EXPECT_EQ(demandes, 1);
    EXPECT_FALSE(VaultService::isUnlocked());
    // Cancelling the prompt is a refusal without a check.
    AuthentificationPam::setDemande(
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    EXPECT_FALSE(test::runTask(VaultService::authenticate(QStringLiteral("r"))));
    AuthentificationPam::setDemande({});
}

TEST_F(VaultTest, BiometricKeyThroughTheChannel)
{
    EXPECT_EQ(CleBiometrique::cle(QStringLiteral("1"), 7), QStringLiteral("e2ee:1:7"));
    EXPECT_NE(CleBiometrique::cle(QStringLiteral("1"), 7),
              CleBiometrique::cle(QStringLiteral("2"), 7));

    // No native side: every answer is the negative one.
    EXPECT_FALSE(test::runTask(CleBiometrique::biometrie()).has_value());
    EXPECT_FALSE(test::runTask(CleBiometrique::existe(QStringLiteral("1"), 7)));
    EXPECT_FALSE(test::runTask(CleBiometrique::lire(QStringLiteral("1"), 7)).has_value());
    EXPECT_FALSE(
        test::runTask(VaultStorage::saveE2eePassword(QStringLiteral("p"), QStringLiteral("1"), 7)));
    test::runTask(VaultStorage::clearServer(QStringLiteral("1"), 7));  // nothing stored: fine

    LocalMessengerPair paire;
    CanalMac::setMessagerie(&paire.appEnd());
    {
        FakeMethodHandler natif{&paire.runnerEnd(), CleBiometrique::kCanal};
        // A side that does not implement the methods.
        natif.notImplemented(QStringLiteral("etat")).notImplemented(QStringLiteral("existe"));
        EXPECT_FALSE(test::runTask(CleBiometrique::biometrie()).has_value());
        EXPECT_FALSE(test::runTask(CleBiometrique::existe(QStringLiteral("1"), 7)));
    }
    // Answers are given in the order of the calls that use them.
    FakeMethodHandler natif{&paire.runnerEnd(), CleBiometrique::kCanal};
    natif
        .answer(QStringLiteral("etat"),
                ChannelValue::map({{"disponible", false}, {"biometrie", "touchID"}}))
        .answer(QStringLiteral("etat"),
                ChannelValue::map({{"disponible", true}, {"biometrie", "touchID"}}))
        .answer(QStringLiteral("etat"),
                ChannelValue::map({{"disponible", true}, {"biometrie", ""}}));
    EXPECT_FALSE(test::runTask(CleBiometrique::biometrie()).has_value());
    EXPECT_EQ(test::runTask(CleBiometrique::biometrie()), QStringLiteral("Touch ID"));
    EXPECT_FALSE(test::runTask(CleBiometrique::biometrie()).has_value());

    natif.fail(QStringLiteral("lire"), QStringLiteral("annule"))
        .answer(QStringLiteral("lire"), ChannelValue(QStringLiteral("secret")));
    EXPECT_FALSE(test::runTask(CleBiometrique::lire(QStringLiteral("1"), 7)).has_value());
    EXPECT_EQ(test::runTask(VaultStorage::getE2eePassword(QStringLiteral("1"), 7)),
              QStringLiteral("secret"));
    natif.answer(QStringLiteral("existe"), ChannelValue(true));
    EXPECT_TRUE(test::runTask(VaultStorage::hasE2eePassword(QStringLiteral("1"), 7)));
    natif
        .answer(QStringLiteral("ranger"), ChannelValue())  // a missing answer counts as false
        .answer(QStringLiteral("ranger"), ChannelValue(true));
    EXPECT_FALSE(
        test::runTask(VaultStorage::saveE2eePassword(QStringLiteral("p"), QStringLiteral("1"), 7)));
    EXPECT_TRUE(
        test::runTask(VaultStorage::saveE2eePassword(QStringLiteral("p"), QStringLiteral("2"), 7)));
    const auto ranges = natif.callsOf(QStringLiteral("ranger"));
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].arguments["cle"], ChannelValue(QStringLiteral("e2ee:2:7")));
    EXPECT_EQ(ranges[1].arguments["valeur"], ChannelValue(QStringLiteral("p")));
    const auto lus = natif.callsOf(QStringLiteral("lire"));
    ASSERT_FALSE(lus.empty());
    EXPECT_EQ(lus[0].arguments["raison"],
              ChannelValue(QStringLiteral("Déverrouiller ta clé de chiffrement")));

    // The older item is deleted too, then the key.
    test::runTask(
        keychain_->write(VaultStorage::ancienE2eeKey(QStringLiteral("1"), 7), QStringLiteral("x")));
    natif.answer(QStringLiteral("effacer"), ChannelValue());
    test::runTask(VaultStorage::deleteE2eePassword(QStringLiteral("1"), 7));
    EXPECT_FALSE(test::runTask(keychain_->read(VaultStorage::ancienE2eeKey(QStringLiteral("1"), 7)))
                     .has_value());
    EXPECT_EQ(natif.callsOf(QStringLiteral("effacer")).size(), 1u);
}

}  // namespace
}  // namespace brivo
