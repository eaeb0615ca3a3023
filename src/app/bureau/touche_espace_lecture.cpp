#include "app/bureau/touche_espace_lecture.h"

#include "core/medias/medias_systeme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>

namespace brivo {

namespace {
bool estChampTexte(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
           || w->testAttribute(Qt::WA_InputMethodEnabled);
}

// Controls that take the space bar themselves.
bool estControle(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QTabBar *>(w);
}
}  // namespace

void ToucheEspaceLecture::brancher()
{
    static ToucheEspaceLecture *filtre = nullptr;
    if (filtre || !qApp)
        return;
    filtre = new ToucheEspaceLecture(qApp);
    qApp->installEventFilter(filtre);
}

bool ToucheEspaceLecture::espaceLibre(const QWidget *focus)
{
    if (!focus)
        return true;
    if (estControle(focus))
        return false;
    for (const QWidget *w = focus; w; w = w->parentWidget())
        if (estChampTexte(w))
            return false;
    return true;
}

bool ToucheEspaceLecture::eventFilter(QObject *cible, QEvent *evenement)
{
    if (evenement->type() != QEvent::KeyPress || !cible->isWidgetType())
        return false;
    // Each key press passes the filter once per widget it travels through: take it at its
    // first stop only, the focus widget (or the window when nothing has focus).
    auto *cle = static_cast<QKeyEvent *>(evenement);
    if (cle->key() != Qt::Key_Space)
        return false;
    QWidget *focus = QApplication::focusWidget();
    if (focus && cible != focus)
        return false;
    SourceALecoute *source = ALecoute::instance().source();
    if (!source || !espaceLibre(focus))
        return false;
    if (cle->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (source->enLecture())
        source->pause();
    else
        source->lecture();
    return true;
}

}  // namespace brivo
