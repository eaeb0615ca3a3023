#pragma once

// For tests: a shown window root (720 × 480 unless told) whose only route is a plain home page.

#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <memory>

namespace brivo::test {

inline std::unique_ptr<WindowRoot> fenetreAccueil(QSize size = QSize(720, 480))
{
    auto root = std::make_unique<WindowRoot>();
    root->resize(size);
    launch(root.get(),
           root->navigator()->push(Route{QStringLiteral("accueil"), [](const QVariant &) {
                                             return new QLabel(QStringLiteral("Accueil"));
                                         }}));
    root->show();
    pumpEvents();
    return root;
}

}  // namespace brivo::test
