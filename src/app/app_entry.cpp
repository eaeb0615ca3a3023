#include "app/app_entry.h"

#include "app/demarrage/sequence_demarrage.h"
#include "core/bureau/canal_mac_app.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

extern "C" QWidget *brivo_app_main(const BrivoAppHost *host)
{
    brivo::BrivoPlateforme::setMessenger(host ? host->messenger : nullptr);
    brivo::CanalMac::setMessagerie(host ? host->messenger : nullptr);

    auto *root = new brivo::WindowRoot;
    root->setObjectName(QStringLiteral("brivo-root"));
    // The steps run in order, each awaited; the root application appears in this window root
    // when its step comes.
    brivo::launch(root, brivo::SequenceDemarrage::executer(brivo::SequenceDemarrage::etapes(root)));
    return root;
}
