#pragma once

// What the benchmarks measured against a Node.js peer share: a steady clock in milliseconds, the
// median of the runs, and running the peer's script on a JSON input.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace brivo::bench {

inline double maintenantMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs a Node.js script with `input` in a file named as its one argument and the npm packages
// of `nodePath`; what it printed, or none (its error written out) when it fails or outlasts the
// limit.
inline std::optional<QByteArray> lancerPeerNode(const QString &script, const QByteArray &input,
                                                const QString &nodePath, int limiteMs = 300000)
{
    QTemporaryFile fichier;
    if (!fichier.open() || fichier.write(input) != input.size() || !fichier.flush())
        return std::nullopt;
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), nodePath);
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {script, fichier.fileName()});
    if (!node.waitForFinished(limiteMs) || node.exitCode() != 0) {
        std::fprintf(stderr, "node: %s\n", node.readAllStandardError().constData());
        return std::nullopt;
    }
    return node.readAllStandardOutput();
}

}  // namespace brivo::bench
