#include "app/bureau/touche_espace_lecture.h"

#include "core/medias/medias_systeme.h"
#include "testing/brivo_test.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace brivo {
namespace {

struct Lecteur final : SourceALecoute {
    bool enLecture() const override { return joue; }
    void lecture() override { joue = true; }
    void pause() override { joue = false; }
    void positionner(std::int64_t) override {}
    bool joue = true;
};

TEST(ToucheEspaceLecture, SpaceTogglesOnlyWhenNoControlWouldTakeIt)
{
    ToucheEspaceLecture::brancher();
    QWidget fenetre;
    auto *colonne = new QVBoxLayout(&fenetre);
    auto *page = new QWidget;
    page->setFocusPolicy(Qt::StrongFocus);
    auto *champ = new QLineEdit;
    auto *bouton = new QPushButton(QStringLiteral("Envoyer"));
    colonne->addWidget(page);
    colonne->addWidget(champ);
    colonne->addWidget(bouton);
    fenetre.show();
    QApplication::setActiveWindow(&fenetre);
    test::pumpEvents();

    Lecteur lecteur;
    // No source yet: the space reaches the page untouched.
    page->setFocus();
    test::pumpEvents();
    test::pressKey(page, Qt::Key_Space);
    EXPECT_TRUE(lecteur.joue);

    ALecoute::instance().publier(&lecteur, {}, 60000, 0, QStringLiteral("Message vocal"));
    struct Cas {
        QWidget *focus;
        Qt::KeyboardModifiers mods;
        bool bascule;
    };
    for (const Cas &c : {Cas{page, Qt::NoModifier, true}, Cas{page, Qt::ShiftModifier, false},
                         Cas{champ, Qt::NoModifier, false}, Cas{bouton, Qt::NoModifier, false}}) {
        c.focus->setFocus();
        test::pumpEvents();
        const bool avant = lecteur.joue;
        test::pressKey(c.focus, Qt::Key_Space, c.mods);
        EXPECT_EQ(lecteur.joue != avant, c.bascule)
            << c.focus->metaObject()->className() << int(c.mods);
    }
    EXPECT_EQ(champ->text(), QStringLiteral(" "));  // the field still received its space
    EXPECT_TRUE(ToucheEspaceLecture::espaceLibre(nullptr));
    ALecoute::instance().effacer(&lecteur);
}

}  // namespace
}  // namespace brivo
