#include "app/admin_web_auth.h"

namespace brivo {

namespace {
QString chemin(const QString &adresse)
{
    const QUrl url(adresse.trimmed(), QUrl::StrictMode);
    return url.isValid() ? url.path() : QString();
}

int port(const QUrl &u)
{
    return u.port(u.scheme() == QLatin1String("https")  ? 443
                  : u.scheme() == QLatin1String("http") ? 80
                                                        : -1);
}
}  // namespace

bool AdminWebAuth::isAdminLoginUrl(const QString &adresse)
{
    return !adresse.isEmpty() && chemin(adresse).contains(QLatin1String("/admin/login"));
}

QString AdminWebAuth::normalizePath(const QString &adresse)
{
    QString p = chemin(adresse);
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

bool AdminWebAuth::isGenericAdminHome(const QString &adresse)
{
    return normalizePath(adresse) == QLatin1String("/admin");
}

bool AdminWebAuth::memeOrigine(const QUrl &page, const QUrl &serveur)
{
    if (!page.isValid() || !serveur.isValid() || page.host().isEmpty())
        return false;
    return page.scheme().compare(serveur.scheme(), Qt::CaseInsensitive) == 0
           && page.host().compare(serveur.host(), Qt::CaseInsensitive) == 0
           && port(page) == port(serveur);
}

QString AdminWebAuth::fonctionRemplissage()
{
    return QStringLiteral(R"(function (suivant, email, motDePasse) {
  var f = document.getElementById('loginForm') || document.querySelector('form.login-form');
  if (!f) {
    var formes = document.querySelectorAll('form');
    for (var i = 0; i < formes.length && !f; i++)
      if ((formes[i].getAttribute('method') || '').toLowerCase() === 'post') f = formes[i];
  }
  if (!f) return false;
  var u = f.querySelector('input[name="username"]'), p = f.querySelector('input[name="password"]');
  if (!u || !p) return false;
  var n = f.querySelector('input[name="next"]');
  if (n) n.value = suivant;
  u.value = email;
  p.value = motDePasse;
  f.submit();
  return true;
})");
}

}  // namespace brivo
