#pragma once

// For tests: the message of the toast a window shows.

#include "design/components/brivo_toast.h"
#include "testing/brivo_test.h"

namespace brivo::test {

inline QString toastAffiche(const QWidget &fenetre)
{
    pumpEvents();
    auto *t = fenetre.findChild<BrivoToast *>();
    return t ? t->message() : QString();
}

}  // namespace brivo::test
