#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace brivo {

// Tips: shown once, at most one per screen per run and one every 24 hours per server and
// user. A failing store means "no".
class BrivoAstuces final {
public:
    BrivoAstuces() = delete;
    static constexpr std::int64_t kEcartMs = 86'400'000;
    static inline const QString kPrefixeVue = QStringLiteral("brivo_astuce_vue_");
    static inline const QString kPrefixeDerniere = QStringLiteral("brivo_astuce_derniere_");

    // The tours' state scope, or "local", with characters outside A-Z a-z 0-9 _ . | - as "_".
    [[nodiscard]] static QString _portee();
    // Whether the tip may show on that screen now.
    [[nodiscard]] static bool peutMontrer(const QString &ecran, const QString &id,
                                          const std::function<bool()> &condition);
    static void _noterMontree(const QString &ecran);
    static void marquerVue(const QString &id);
    static void reinitialiser();

    // A tip popover is on screen.
    static bool &popover();
    // The screens that showed a tip in this run.
    static QSet<QString> &_ecrans();
};

}  // namespace brivo
