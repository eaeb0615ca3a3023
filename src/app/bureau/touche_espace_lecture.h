#pragma once

#include <QObject>

class QWidget;

namespace brivo {

// The space bar plays or pauses what the "now playing" entry holds, when no control would take it.
class ToucheEspaceLecture final : public QObject {
    Q_OBJECT
public:
    // Hooks the application's keyboard once per process.
    static void brancher();
    // True when the focus rests on nothing, or on a plain container outside any text field.
    [[nodiscard]] static bool espaceLibre(const QWidget *focus);

protected:
    bool eventFilter(QObject *cible, QEvent *evenement) override;

private:
    using QObject::QObject;
};

}  // namespace brivo
