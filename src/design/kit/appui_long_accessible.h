#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace brivo {

// Exposes a long-press action to assistive technologies: a wrapper around a child that
// carries one custom accessibility action named after the label.
class AppuiLongAccessible final : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    using Builder = std::function<QWidget *(Action)>;

    // Builds the child by calling builder with action. Without action the child itself is
    // returned; with one, the child inside a wrapper that carries the action.
    [[nodiscard]] static QWidget *build(QString label, Action action, const Builder &builder,
                                        QWidget *parent = nullptr);

    [[nodiscard]] const QString &label() const { return label_; }
    [[nodiscard]] QWidget *child() const { return child_; }
    // Runs the action (what the accessibility action does).
    void trigger();

private:
    AppuiLongAccessible(QString label, Action action, QWidget *child, QWidget *parent);

    QString label_;
    Action action_;
    QWidget *child_;
};

}  // namespace brivo
