#include "core/visites/brivo_astuces.h"

#include "core/services/clock.h"
#include "core/storage/preferences_store.h"
#include "core/visites/visites_guidees.h"

namespace brivo {

namespace {
// A write of the store failed in this run: no more tips.
bool gMagasinEnPanne = false;
}  // namespace

bool &BrivoAstuces::popover()
{
    static bool p = false;
    return p;
}

QSet<QString> &BrivoAstuces::_ecrans()
{
    static QSet<QString> e;
    return e;
}

QString BrivoAstuces::_portee()
{
    QString p = VisitesGuidees::_porteeEtat().value_or(QStringLiteral("local"));
    for (QChar &c : p)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_')
            && c != QLatin1Char('.') && c != QLatin1Char('|') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return p;
}

bool BrivoAstuces::peutMontrer(const QString &ecran, const QString &id,
                               const std::function<bool()> &condition)
{
    if (!VisitesGuidees::actives() || popover() || gMagasinEnPanne)
        return false;
    if (!condition || !condition())
        return false;
    if (!ecran.isEmpty() && _ecrans().contains(ecran))
        return false;
    try {
        const PreferencesStore &p = PreferencesStore::instance();
        if (p.boolean(kPrefixeVue + _portee() + QLatin1Char('_') + id).value_or(false))
            return false;
        if (const auto derniere = p.value(kPrefixeDerniere + _portee());
            derniere && derniere->is_number()) {
            const std::int64_t maintenant = Clock::instance().now().toMSecsSinceEpoch();
            if (maintenant - derniere->get<std::int64_t>() < kEcartMs)
                return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

void BrivoAstuces::_noterMontree(const QString &ecran)
{
    if (!ecran.isEmpty())
        _ecrans().insert(ecran);
    try {
        PreferencesStore::instance().setValue(kPrefixeDerniere + _portee(),
                                              Json(Clock::instance().now().toMSecsSinceEpoch()));
    } catch (...) {
        gMagasinEnPanne = true;
    }
}

void BrivoAstuces::marquerVue(const QString &id)
{
    try {
        PreferencesStore::instance().setBool(kPrefixeVue + _portee() + QLatin1Char('_') + id, true);
    } catch (...) {
        gMagasinEnPanne = true;
    }
}

void BrivoAstuces::reinitialiser()
{
    _ecrans().clear();
    popover() = false;
    gMagasinEnPanne = false;
    try {
        PreferencesStore &p = PreferencesStore::instance();
        for (const QString &c : p.keysWithPrefix(kPrefixeVue + _portee() + QLatin1Char('_')))
            p.remove(c);
        p.remove(kPrefixeDerniere + _portee());
    } catch (...) {
    }
}

}  // namespace brivo
