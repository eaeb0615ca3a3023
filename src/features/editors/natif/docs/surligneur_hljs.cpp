#include "features/editors/natif/docs/surligneur_hljs.h"

#include <QCache>
#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>
#include <QThread>

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcSurligneur, "brivo.docs.surligneur")

namespace brivo::docs {

namespace {

constexpr int kProfondeurMax = 64;

// Runs highlight.js and returns its token tree as JSON text: [{"c": class, "t": text} or
// {"c": class, "e": children}], with the relevance: {"r": relevance, "a": tree}. Classes are
// highlight.js's CSS classes without their prefix ("title function_").
const char *const kPont = R"js(
(function () {
  function classe (scope) {
    if (!scope) return ''
    if (scope.startsWith('language:')) return scope.replace('language:', 'language-')
    const p = scope.split('.')
    return [p[0]].concat(p.slice(1).map(function (x, i) { return x + '_'.repeat(i + 1) })).join(' ')
  }
  function arbre (noeud, profondeur) {
    if (profondeur > PROFONDEUR) throw new Error('too deep')
    return noeud.children.map(function (e) {
      if (typeof e === 'string') return { c: '', t: e }
      return { c: classe(e.scope), e: arbre(e, profondeur + 1) }
    })
  }
  return function (code, langage) {
    const r = langage === null
      ? hljs.highlightAuto(code)
      : hljs.highlight(code, { language: langage, ignoreIllegals: true })
    return JSON.stringify({ r: r.relevance, a: arbre(r._emitter.rootNode, 0) })
  }
})()
)js";

using Json = nlohmann::json;

// The script compiler warns about every minified variable read before its declaration; this
// application runs no other script.
QLoggingCategory::CategoryFilter filtrePrecedent = nullptr;
void filtrerCompilateur(QLoggingCategory *categorie)
{
    if (filtrePrecedent)
        filtrePrecedent(categorie);
    if (qstrcmp(categorie->categoryName(), "qt.qml.compiler") == 0)
        categorie->setEnabled(QtWarningMsg, false);
}

bool lireArbre(const Json &liste, int profondeur, std::vector<NoeudSurlignage> &out)
{
    if (!liste.is_array() || profondeur > kProfondeurMax)
        return false;
    for (const Json &n : liste) {
        if (!n.is_object() || !n.contains("c") || !n["c"].is_string())
            return false;
        NoeudSurlignage s;
        s.classe = QString::fromStdString(n["c"].get<std::string>());
        if (n.contains("t")) {
            if (!n["t"].is_string())
                return false;
            s.texte = QString::fromStdString(n["t"].get<std::string>());
        } else if (!lireArbre(n.value("e", Json()), profondeur + 1, s.enfants)) {
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

}  // namespace

struct SurligneurHljs::Etat {
    Limites limites;
    mutable std::mutex verrou;
    std::unique_ptr<QJSEngine> moteur;
    QThread *fil = nullptr;
    QJSValue fonction;
    bool horsService = false;
    int executions = 0;
    QCache<QString, std::optional<Resultat>> cache;

    bool demarrer()
    {
        if (moteur)
            return true;
        if (horsService)
            return false;
        horsService = true;  // until the script has loaded
        QFile f(QStringLiteral(":/brivo/docs/highlight.min.js"));
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcSurligneur) << "highlighter script missing";
            return false;
        }
        static std::once_flag filtre;
        std::call_once(filtre, []() {
            filtrePrecedent = QLoggingCategory::installFilter(filtrerCompilateur);
        });
        auto m = std::make_unique<QJSEngine>();
        // The script warns on the console about unknown languages: nothing to log here.
        m->evaluate(QStringLiteral(
            "var console = { log () {}, info () {}, warn () {}, error () {}, debug () {} }"));
        const QJSValue charge = m->evaluate(QString::fromUtf8(f.readAll()));
        QString pont = QString::fromLatin1(kPont);
        pont.replace(QStringLiteral("PROFONDEUR"), QString::number(kProfondeurMax));
        const QJSValue fn = charge.isError() ? charge : m->evaluate(pont);
        if (fn.isError() || !fn.isCallable()) {
            qCWarning(lcSurligneur) << "highlighter not started:" << fn.toString();
            return false;
        }
        // The engine goes with the application, not with the static that holds this highlighter.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, m.get(), [this]() { arreter(); });
        moteur = std::move(m);
        fonction = fn;
        fil = QThread::currentThread();
        horsService = false;
        return true;
    }

    void arreter()
    {
        std::lock_guard l(verrou);
        fonction = QJSValue();
        moteur.reset();
        horsService = true;
    }

    std::optional<Resultat> executer(const QString &code, const std::optional<QString> &langage)
    {
        ++executions;
        std::mutex m;
        std::condition_variable cv;
        bool fini = false;
        QJSEngine *moteurBrut = moteur.get();
        const auto limite = std::chrono::milliseconds(limites.millisecondes);
        std::thread garde([&]() {
            std::unique_lock l(m);
            if (!cv.wait_for(l, limite, [&]() { return fini; }))
                moteurBrut->setInterrupted(true);
        });
        const QJSValue r = fonction.call(
            {QJSValue(code), langage ? QJSValue(*langage) : QJSValue(QJSValue::NullValue)});
        {
            std::lock_guard l(m);
            fini = true;
        }
        cv.notify_one();
        garde.join();
        moteur->setInterrupted(false);
        if (r.isError() || !r.isString())
            return std::nullopt;
        const Json j = Json::parse(r.toString().toStdString(), nullptr, false);
        if (!j.is_object() || !j.contains("r") || !j["r"].is_number())
            return std::nullopt;
        Resultat res;
        res.pertinence = j["r"].get<int>();
        if (!lireArbre(j.value("a", Json()), 0, res.arbre))
            return std::nullopt;
        return res;
    }
};

SurligneurHljs::SurligneurHljs() : SurligneurHljs(Limites{}) {}

SurligneurHljs::SurligneurHljs(Limites limites) : d_(std::make_unique<Etat>())
{
    d_->limites = limites;
    d_->cache.setMaxCost(std::max<qsizetype>(1, limites.enCache));
}

SurligneurHljs::~SurligneurHljs() = default;

std::optional<SurligneurCode::Resultat> SurligneurHljs::surligner(
    const QString &code, const std::optional<QString> &langage)
{
    if (code.size() > d_->limites.caracteres)
        return std::nullopt;
    std::lock_guard l(d_->verrou);
    const QString cle =
        (langage ? QLatin1Char('=') + *langage : QStringLiteral("*")) + QChar(0) + code;
    if (const auto *connu = d_->cache.object(cle))
        return *connu;
    if (!d_->demarrer() || QThread::currentThread() != d_->fil)
        return std::nullopt;
    auto r = std::make_unique<std::optional<Resultat>>(d_->executer(code, langage));
    std::optional<Resultat> copie = *r;
    d_->cache.insert(cle, r.release(), code.size() + 1);
    return copie;
}

bool SurligneurHljs::demarre() const
{
    std::lock_guard l(d_->verrou);
    return d_->moteur != nullptr;
}

int SurligneurHljs::executions() const
{
    std::lock_guard l(d_->verrou);
    return d_->executions;
}

}  // namespace brivo::docs
