#include "runner/plateforme_accessibilite.h"

#include "core/channels/fake_method_handler.h"
#include "runner/reglages_bureau.h"
#include "testing/brivo_test.h"

namespace brivo::runner {
namespace {

class ReglagesEssai final : public ReglagesBureau {
public:
    std::optional<bool> reduireTransparence() const override { return transparence; }
    std::optional<bool> contrasteEleve() const override { return contraste; }
    std::optional<QString> actionDoubleClic() const override { return std::nullopt; }

    std::optional<bool> transparence = false;
    std::optional<bool> contraste = false;
};

TEST(PlateformeAccessibilite, AnswersTheSettingsAndSendsBothEventsOnEveryChange)
{
    LocalMessengerPair paire;
    ReglagesEssai reglages;
    PlateformeAccessibilite::instance().brancher(&paire.runnerEnd(), &reglages);
    MethodChannel canal(PlateformeAccessibilite::kCanal, &paire.appEnd());
    FakeMethodHandler evenements(&paire.appEnd(), PlateformeAccessibilite::kCanal);

    reglages.contraste = true;
    EXPECT_EQ(brivo::test::runTask(canal.invokeMethod("reduireTransparence")), ChannelValue(false));
    EXPECT_EQ(brivo::test::runTask(canal.invokeMethod("contrasteEleve")), ChannelValue(true));
    EXPECT_THROW(brivo::test::runTask(canal.invokeMethod("autre")), ChannelNotImplemented);

    reglages.transparence = true;
    emit reglages.accessibiliteChangee();
    emit reglages.accessibiliteChangee();  // nothing changed: both events all the same
    brivo::test::pumpEvents();
    const std::vector<MethodCall> attendu{{"transparenceChangee", true},
                                          {"contrasteChange", true},
                                          {"transparenceChangee", true},
                                          {"contrasteChange", true}};
    EXPECT_EQ(evenements.calls(), attendu);

    // A desktop that does not tell the option: a clear error, never a made-up value.
    reglages.transparence = std::nullopt;
    try {
        brivo::test::runTask(canal.invokeMethod("reduireTransparence"));
        ADD_FAILURE() << "an answer without a readable setting";
    } catch (const ChannelError &e) {
        EXPECT_EQ(e.code(), PlateformeAccessibilite::kCodeAbsent);
    }
}

}  // namespace
}  // namespace brivo::runner
