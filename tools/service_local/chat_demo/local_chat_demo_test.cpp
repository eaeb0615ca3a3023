// The demo conversations of the stand-in, read by a Node client acting as Camille over real
// HTTP and websockets: nothing before her key, then every seeded message opens with her key.

#include "local_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::local::testing {
namespace {

const QString kPeers = QStringLiteral(BRIVO_PEERS_DIR);
const QString kScript =
    QStringLiteral(BRIVO_CHAT_DEMO_SCRIPTS) + QStringLiteral("/chat_demo_peer.js");

Json camilleReads(ServiceLocalProcess &service)
{
    const Json cfg = {{"base", service.baseUrl().toString(QUrl::StripTrailingSlash).toStdString()},
                      {"token", service.mintTokens(1).access.toStdString()},
                      {"me", 1},
                      {"timeoutMs", 50000}};
    const QByteArray out =
        test::runNodePeer(kScript, QByteArray::fromStdString(cfg.dump()), kPeers);
    return Json::parse(out.toStdString(), nullptr, false);
}

std::vector<std::string> texts(const Json &messages)
{
    std::vector<std::string> out;
    for (const Json &m : messages)
        out.push_back(m["text"].is_string() ? m["text"].get<std::string>() : "<illisible>");
    return out;
}

TEST(ChatDemo, CamilleOpensEverySeededMessageOnceHerKeyIsPublished)
{
    ServiceLocalProcess service;
    service.control("POST", QStringLiteral("chat-demo"));
    const Json seen = camilleReads(service);
    ASSERT_TRUE(seen.is_object() && !seen.contains("error")) << seen.dump();

    // Before her key: colleagues have published theirs, but no conversation exists yet.
    for (const Json &u : seen["before"])
        if (u["email"] == "julien.moreau@brivo-demo.fr"
            || u["email"] == "sophie.lambert@brivo-demo.fr") {
            EXPECT_TRUE(u["has_crypto"].get<bool>()) << u.dump();
            EXPECT_FALSE(u["last"].get<bool>()) << u.dump();
        }

    struct Row {
        const char *email;
        std::vector<std::string> texts;
    };
    const Row rows[] = {
        {"julien.moreau@brivo-demo.fr",
         {"Bonjour Camille, j’ai eu le Restaurant Les Halles au téléphone : ils sont partants "
          "pour le devis de la salle.",
          "Excellente nouvelle ! Tu peux m’envoyer la proposition avant midi ?",
          "Oui, je finalise les quantités et je te l’envoie.",
          "C’est envoyé. On en parle au point de 14 h ?"}},
        {"sophie.lambert@brivo-demo.fr",
         {"Bonjour Camille, la facture F-2026-118 des Halles est toujours impayée : je les "
          "relance ?",
          "Oui, merci Sophie. Mets-moi en copie.",
          "Petit rappel : la déclaration de TVA est à envoyer avant le 24 décembre."}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.email);
        const Json &messages = seen["direct"][row.email];
        // Listed twice, seeded once.
        ASSERT_EQ(texts(messages), row.texts);
        // Dated back in the order written.
        for (std::size_t i = 1; i < row.texts.size(); ++i)
            EXPECT_LT(messages[i - 1]["timestamp"].get<std::string>(),
                      messages[i]["timestamp"].get<std::string>());
    }

    const Json &general = seen["groups"]["Général"];
    ASSERT_TRUE(general.is_object()) << seen["groups"].dump();
    EXPECT_EQ(general["members"],
              Json::array({"camille.durand@brivo-demo.fr", "julien.moreau@brivo-demo.fr",
                           "sophie.lambert@brivo-demo.fr"}));
    // As the home page's card shows it: its id, the company, three unread, Julien last.
    EXPECT_EQ(general["id"], 42);
    EXPECT_EQ(general["general"]["nom_projet"], "Groupe Durand & Fils");
    EXPECT_EQ(general["unread"], 3);
    EXPECT_TRUE(general["in_order"].get<bool>());
    const std::vector<std::string> group = texts(general["messages"]);
    ASSERT_EQ(group.size(), 4u);
    EXPECT_EQ(group[1], "Parfait, je réserve pour toute l’équipe.");
    EXPECT_EQ(general["messages"][0]["from"], 1);
    EXPECT_EQ(general["messages"][1]["from"], 3);
    EXPECT_EQ(general["messages"][3]["from"], 2);

    // The seeded history came in the answers, not as realtime news.
    EXPECT_EQ(seen["early_frames"], 0);

    // Julien answers each direct message, sealed for her, in turn.
    EXPECT_EQ(seen["answers"], Json::array({"Bien reçu, je m’en occupe.",
                                            "D’accord, je te tiens au courant dans "
                                            "l’après-midi."}));
}

TEST(ChatDemo, KeptDatabaseKeepsKeysAndIsNotSeededAgain)
{
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("--db"), dir.filePath(QStringLiteral("s.db")),
                           QStringLiteral("--demo"), QStringLiteral("--control")};
    auto pubkeyOf = [](ServiceLocalProcess &s, int id) {
        return s
            .request("GET", QStringLiteral("/chat/users/%1/pubkey/").arg(id), std::nullopt,
                     bearer(s.mintTokens(1).access))
            .json["public_key"];
    };
    Json julienKey;
    {
        ServiceLocalProcess first(args);
        first.control("POST", QStringLiteral("chat-demo"));
        julienKey = pubkeyOf(first, 2);
        ASSERT_TRUE(julienKey.is_string());
        ASSERT_TRUE(camilleReads(first)["groups"].contains("Général"));
        first.stop();
    }
    ServiceLocalProcess again(args);
    again.control("POST", QStringLiteral("chat-demo"));
    EXPECT_EQ(pubkeyOf(again, 2), julienKey);
    // A new key of Camille's: the old conversations stay (sealed for her former key), none
    // are added, and Julien still answers with her new key.
    const Json seen = camilleReads(again);
    const auto groups = again.request("GET", QStringLiteral("/chat/groups/"), std::nullopt,
                                      bearer(again.mintTokens(1).access));
    EXPECT_EQ(groups.json.size(), 1u) << groups.body.toStdString();
    EXPECT_EQ(seen["answers"][0], "Ça marche, merci Camille !");
}

}  // namespace
}  // namespace brivo::local::testing
