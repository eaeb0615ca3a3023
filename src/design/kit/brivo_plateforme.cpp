#include "design/kit/brivo_plateforme.h"

#include "core/channels/method_channel.h"
#include "core/services/clock.h"
#include "design/kit/screen_task.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace brivo {

namespace {

QPointer<BinaryMessenger> &messengerSlot()
{
    static QPointer<BinaryMessenger> messenger;
    return messenger;
}

constexpr char kChannel[] = "brivo/plateforme";
constexpr int kWipeDelayMs = 60000;

// A bool answer of the shell; "no handler" and platform errors count as no answer.
QCoro::Task<std::optional<bool>> ask(QString method)
{
    BinaryMessenger *m = messengerSlot();
    if (!m)
        co_return std::nullopt;
    try {
        const MethodChannel channel(QString::fromLatin1(kChannel), m);
        QCoro::Task<ChannelValue> call = channel.invokeMethod(std::move(method));
        const ChannelValue v = co_await std::move(call);
        co_return v.isBool() && v.toBool();
    } catch (const ChannelException &) {
        co_return std::nullopt;
    }
}

}  // namespace

BrivoPlateforme &BrivoPlateforme::instance()
{
    static BrivoPlateforme plateforme;
    return plateforme;
}

void BrivoPlateforme::setMessenger(BinaryMessenger *messenger)
{
    messengerSlot() = messenger;
    // A new shell is listened to from the next read on.
    instance().listening_ = false;
}

BinaryMessenger *BrivoPlateforme::messenger() { return messengerSlot(); }

bool BrivoPlateforme::contrasteEleve()
{
    ecouter();
    return contraste_;
}

bool BrivoPlateforme::transparenceReduite()
{
    ecouter();
    return transparence_;
}

void BrivoPlateforme::ecouter()
{
    BinaryMessenger *m = messengerSlot();
    if (listening_ || !m)
        return;
    listening_ = true;
    MethodChannel(QString::fromLatin1(kChannel), m)
        .setMethodCallHandler([](const MethodCall &call) {
            const bool on = call.arguments.isBool() && call.arguments.toBool();
            if (call.method == u"transparenceChangee")
                instance().setTransparence(on);
            else if (call.method == u"contrasteChange")
                instance().setContraste(on);
            return MethodResult::success(ChannelValue(false));
        });
    launch(this, reduireTransparence());
    launch(this, lireContraste());
}

QCoro::Task<bool> BrivoPlateforme::reduireTransparence()
{
    ecouter();
    QCoro::Task<std::optional<bool>> question = ask(QStringLiteral("reduireTransparence"));
    const std::optional<bool> answer = co_await std::move(question);
    if (!answer)
        co_return false;
    instance().setTransparence(*answer);
    co_return *answer;
}

QCoro::Task<void> BrivoPlateforme::lireContraste()
{
    QCoro::Task<std::optional<bool>> question = ask(QStringLiteral("contrasteEleve"));
    const std::optional<bool> answer = co_await std::move(question);
    if (answer)
        instance().setContraste(*answer);
}

void BrivoPlateforme::setContraste(bool value)
{
    if (value == contraste_)
        return;
    contraste_ = value;
    emit contrasteEleveChanged(value);
}

void BrivoPlateforme::setTransparence(bool value)
{
    if (value == transparence_)
        return;
    transparence_ = value;
    emit transparenceReduiteChanged(value);
}

void BrivoPlateforme::copierLocal(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setText(text);
    Clock &clock = Clock::instance();
    clock.cancel(wipeTimer_);
    wipeTimer_ = clock.schedule(kWipeDelayMs, [text]() {
        QClipboard *cb = QGuiApplication::clipboard();
        if (cb && cb->text() == text)
            cb->setText(QString());
    });
}

QCoro::Task<std::optional<QImage>> BrivoPlateforme::vignettePdf(QByteArray, int)
{
    co_return std::nullopt;
}

}  // namespace brivo
