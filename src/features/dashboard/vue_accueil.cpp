#include "features/dashboard/vue_accueil.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/erreurs/launch.h"
#include "core/storage/preferences_store.h"
#include "design/components/brivo_icon.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brivo::dashboard {

namespace {
bool valide(const QString &v) { return v == QLatin1String("2d") || v == QLatin1String("3d"); }
}  // namespace

VueAccueil &VueAccueil::instance()
{
    static VueAccueil *v = new VueAccueil;
    return *v;
}

void VueAccueil::publier(const QString &valeur)
{
    if (valeur == valeur_)
        return;
    valeur_ = valeur;
    emit changed(valeur_);
}

void VueAccueil::reset() { valeur_ = QStringLiteral("2d"); }

QCoro::Task<void> VueAccueil::charger()
{
    try {
        if (const auto v = PreferencesStore::instance().string(kPreference); v && valide(*v))
            publier(*v);
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            co_return;
        const HttpResponse r = co_await client->get(kChemin);
        if (!r.json)
            co_return;
        const std::optional<QString> vue = textOf(*r.json, "vue");
        if (!vue || !valide(*vue))
            co_return;
        publier(*vue);
        PreferencesStore::instance().setString(kPreference, *vue);
    } catch (...) {
    }
}

QCoro::Task<void> VueAccueil::choisir(QString valeur)
{
    if (valeur == valeur_ || !valide(valeur))
        co_return;
    publier(valeur);
    try {
        PreferencesStore::instance().setString(kPreference, valeur);
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            co_return;
        Json corps = Json::object();
        corps["vue"] = ss(valeur);
        co_await client->post(kChemin, HttpBody(std::move(corps)));
    } catch (...) {
    }
}

BasculeVueAccueil::BasculeVueAccueil(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bascule-vue"));
    setCursor(Qt::PointingHandCursor);
    connect(&VueAccueil::instance(), &VueAccueil::changed, this, [this]() { update(); });
}

QSize BasculeVueAccueil::sizeHint() const { return {176, 30}; }

void BasculeVueAccueil::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bac;
    bac.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(bac, t.fill.qcolor());
    const bool trois = VueAccueil::instance().valeur() == QLatin1String("3d");
    const double demi = width() / 2.0;
    const struct {
        const char *libelle;
        const char *icone;
        bool choisi;
    } segments[] = {{"Blocs", "dashboard", !trois}, {"Bureau", "bureau", trois}};
    for (int i = 0; i < 2; ++i) {
        const QRectF r(i * demi + 2, 2, demi - 4, height() - 4);
        if (segments[i].choisi) {
            QPainterPath s;
            s.addRoundedRect(r, 7, 7);
            p.fillPath(s.translated(0, 1), QColor(0, 0, 0, t.dark() ? 77 : 20));
            p.fillPath(s, t.surface.qcolor());
        }
        const BrivoColor encre = segments[i].choisi ? t.brandText : t.text2;
        BrivoIcon::paint(p, QRectF(r.left() + 10, r.center().y() - 7, 14, 14),
                         QString::fromLatin1(segments[i].icone), encre);
        const BrivoTextStyle s = BrivoType(t).body(encre, 0.82, segments[i].choisi ? 600 : 500);
        p.setFont(s.font());
        p.setPen(encre.qcolor());
        p.drawText(r.adjusted(28, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(segments[i].libelle));
    }
}

void BasculeVueAccueil::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString v =
        event->position().x() < width() / 2.0 ? QStringLiteral("2d") : QStringLiteral("3d");
    launch(this, VueAccueil::instance().choisir(v));
}

}  // namespace brivo::dashboard
