#pragma once

// For image tests: a tiny HTTP/1.1 server on loopback serving fixed answers by path, and
// recording what each request carried.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

namespace brivo::test {

class ImageStandInServer final : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray location;  // for redirects
    };

    ImageStandInServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s]() { read(s); });
        });
    }

    [[nodiscard]] QString origin() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    }
    [[nodiscard]] QString url(const QString &path) const { return origin() + path; }
    void answer(const QString &path, Answer a) { answers_.insert(path, std::move(a)); }
    [[nodiscard]] int hits(const QString &path) const { return hits_.value(path); }
    [[nodiscard]] int total() const { return total_; }
    // The Authorization header of the last request of a path (empty when none came).
    [[nodiscard]] QByteArray authorization(const QString &path) const { return auth_.value(path); }

    static QByteArray png(QSize size, QColor color)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }

private:
    void read(QTcpSocket *s)
    {
        QByteArray &buf = pending_[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        QByteArray auth;
        for (const QByteArray &l : lines)
            if (l.toLower().startsWith("authorization:"))
                auth = l.mid(14).trimmed();
        pending_.remove(s);
        ++total_;
        hits_[path] += 1;
        auth_[path] = auth;
        const Answer a = answers_.value(path, Answer{404, "absent", {}});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Length: "
                         + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n";
        if (!a.location.isEmpty())
            out += "Location: " + a.location + "\r\n";
        out += "Content-Type: image/png\r\n\r\n" + a.body;
        s->write(out);
        s->disconnectFromHost();
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    QTcpServer server_;
    QHash<QString, Answer> answers_;
    QHash<QString, int> hits_;
    QHash<QString, QByteArray> auth_;
    QHash<QTcpSocket *, QByteArray> pending_;
    int total_ = 0;
};

}  // namespace brivo::test
