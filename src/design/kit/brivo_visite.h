#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

// Guided-tour anchors: the views a tour step can point at, found by their id. An anchor lives
// as long as its widget; the latest shown registration of an id wins. A painted part of a
// widget (one tab of a strip) gives its own rectangle through zone.
class AncreVisite final {
public:
    static void poser(QWidget *widget, const QString &id, std::function<QRect()> zone = {});
    static void retirer(QWidget *widget, const QString &id);
    // The anchored widget, the shown one first; none when no live widget carries the id.
    [[nodiscard]] static QWidget *widget(const QString &id);
    // The anchor's rectangle in global coordinates, when its widget is shown.
    [[nodiscard]] static std::optional<QRect> zone(const QString &id);
    [[nodiscard]] static QStringList ids();
};

// The guided tour of a screen: a page carries its tour id; the tours (started elsewhere) look
// the screen in front up by it.
class VisiteGuidee final {
public:
    static void poser(QWidget *screen, const QString &id);
    [[nodiscard]] static QString de(const QWidget *screen);
    // The shown screen of that tour id, if any.
    [[nodiscard]] static QWidget *ecran(const QString &id);
};

}  // namespace brivo
