/*
 * Starts Xvfb with "-displayfd 1", so the server picks a free display itself and writes its number
 * as one line on standard output. The constructor waits for that line and turns it into ":N". The
 * destructor asks the server to stop, and kills it if it has not ended within the timeout.
 */
#include "Xvfb.h"

namespace zelton::test {

namespace {
constexpr int kStartTimeoutMs = 10000;
}

Xvfb::Xvfb(const QString& screen) {
    process_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // If the process never starts, display_ stays empty, and Display() reports a failed start.
    if (!process_.waitForStarted(kStartTimeoutMs)) {
        return;
    }
    // The number arrives once the server accepts clients.
    while (!process_.canReadLine() && process_.waitForReadyRead(kStartTimeoutMs)) {
    }
    // When no line arrives before the wait gives up, readLine yields nothing and display_ stays
    // empty.
    const QByteArray line = process_.readLine().trimmed();
    if (!line.isEmpty()) {
        display_ = QStringLiteral(":") + QString::fromLatin1(line);
    }
}

Xvfb::~Xvfb() {
    process_.terminate();
    if (!process_.waitForFinished(kStartTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(kStartTimeoutMs);
    }
}

} // namespace zelton::test
