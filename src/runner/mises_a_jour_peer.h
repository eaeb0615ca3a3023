#pragma once

// Signs an update archive with the release tooling's library (tweetnacl, through node), for
// the tests of the update check.

#include "core/json/brivo_json.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace brivo::test {

// The public key, the signature of the archive and a signature of other bytes (base64).
struct Signatures {
    QByteArray cle, signature, autre;
};

inline Signatures signerAvecPeer(const QByteArray &archive)
{
    QTemporaryFile f;
    EXPECT_TRUE(f.open());
    f.write(archive);
    f.flush();
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(BRIVO_PEERS_DIR));
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"),
               {QStringLiteral(BRIVO_RUNNER_SCRIPTS "/mises_a_jour_peer.js"), f.fileName()});
    if (!node.waitForFinished(60000) || node.exitCode() != 0) {
        ADD_FAILURE() << "node peer failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    const Json j = parseJson(node.readAllStandardOutput()).value_or(Json::object());
    return {textOf(j, "cle").value_or(QString()).toLatin1(),
            textOf(j, "signature").value_or(QString()).toLatin1(),
            textOf(j, "autre").value_or(QString()).toLatin1()};
}

}  // namespace brivo::test
