#pragma once

// The one entry point of the application library, called by Runner once its main window exists.

#include <QtGlobal>

class QWidget;

namespace brivo {
class BinaryMessenger;
}

#if defined(BRIVO_APP_LIBRARY)
#define BRIVO_APP_EXPORT Q_DECL_EXPORT
#else
#define BRIVO_APP_EXPORT Q_DECL_IMPORT
#endif

// What Runner hands to App: its end of the method channels and the window App lives in.
struct BrivoAppHost {
    brivo::BinaryMessenger *messenger = nullptr;
    QWidget *window = nullptr;
};

// Prepares the process-wide services and returns the root widget, which Runner places in its
// window (Runner takes ownership).
extern "C" BRIVO_APP_EXPORT QWidget *brivo_app_main(const BrivoAppHost *host);
