#pragma once

// The editors' Node collaborator (tools/peers/editors_peer.js), spoken to one JSON line at a
// time while the event loop keeps running, and the demo keys of the stand-in's accounts.

#include "core/crypto/e2ee_helper.h"
#include "testing/brivo_test.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace brivo::editors::test {

using Json = nlohmann::ordered_json;

// The stand-in derives each demo account's end-to-end key from its e-mail.
inline SecretBytes cleDemo(const QString &email)
{
    return SecretBytes(E2eeHelper::sha256(QByteArray("brivo-demo/editeurs/") + email.toUtf8()));
}
inline const QString kCamille = QStringLiteral("camille.durand@brivo-demo.fr");
inline const QString kJulien = QStringLiteral("julien.moreau@brivo-demo.fr");

class EditorsPeer final {
public:
    EditorsPeer()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(BRIVO_PEERS_DIR "/node_modules"));
        node_.setProcessEnvironment(env);
        node_.setProcessChannelMode(QProcess::SeparateChannels);
        node_.start(QStringLiteral("node"), {QStringLiteral(BRIVO_PEERS_DIR "/editors_peer.js")});
        if (!node_.waitForStarted(30000))
            throw std::runtime_error("node did not start");
    }
    ~EditorsPeer()
    {
        node_.closeWriteChannel();
        if (!node_.waitForFinished(5000))
            node_.kill();
    }

    // One command; the event loop runs until its answer. Throws on an "error" answer.
    Json call(const Json &command, int timeoutMs = 30000)
    {
        node_.write(QByteArray::fromStdString(command.dump()) + '\n');
        QByteArray line;
        const bool answered = brivo::test::waitUntil(
            [&]() {
                buffer_ += node_.readAllStandardOutput();
                const qsizetype end = buffer_.indexOf('\n');
                if (end < 0)
                    return false;
                line = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return true;
            },
            timeoutMs);
        if (!answered)
            throw std::runtime_error("peer silent: " + node_.readAllStandardError().toStdString());
        const Json answer = Json::parse(line.toStdString());
        if (answer.contains("error"))
            throw std::runtime_error("peer: " + answer["error"].get<std::string>());
        return answer["ok"];
    }

private:
    QProcess node_;
    QByteArray buffer_;
};

}  // namespace brivo::editors::test
