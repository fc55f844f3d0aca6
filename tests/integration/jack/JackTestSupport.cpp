#include "JackTestSupport.h"

#include <QDeadlineTimer>
#include <sstream>

namespace zelton::test {

JackSink::JackSink(const QString& program, const QString& client)
    : program_(program), client_(client) {}

JackSink::~JackSink() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool JackSink::Start(int count, std::chrono::milliseconds timeout) {
    count_ = count;
    process_.start(program_, {"--client", client_, "--count", QString::number(count),
                              "--timeout-ms", QString::number(timeout.count() + 30000)});
    const QDeadlineTimer deadline(timeout);
    if (!process_.waitForStarted(static_cast<int>(timeout.count()))) {
        return false;
    }
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() ||
            !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (!process_.canReadLine()) {
                return false;
            }
            break;
        }
    }
    // "ready PORT RATE PERIOD"; a port name may hold blanks.
    const QStringList words =
        QString::fromUtf8(process_.readLine()).trimmed().split(QLatin1Char(' '));
    if (words.size() < 4 || words.front() != QStringLiteral("ready")) {
        return false;
    }
    rate_ = words[words.size() - 2].toUInt();
    period_ = words.back().toUInt();
    portName_ = words.mid(1, words.size() - 3).join(QLatin1Char(' ')).toStdString();
    return !portName_.empty();
}

void JackSink::ParseLine(const std::string& line, SinkReport& report) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "event") {
        SinkArrival arrival;
        in >> arrival.frame;
        for (std::string hex; in >> hex;) {
            arrival.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
        }
        report.arrivals.push_back(std::move(arrival));
    } else if (word == "xruns") {
        in >> report.xruns;
    }
}

SinkReport JackSink::Finish(std::chrono::milliseconds timeout) {
    SinkReport report;
    bool finished = count_ > 0 && process_.waitForFinished(static_cast<int>(timeout.count()));
    report.finished =
        finished && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    if (!finished) {
        process_.closeWriteChannel();
        finished = process_.waitForFinished(static_cast<int>(timeout.count()));
    }
    std::istringstream lines(process_.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        ParseLine(line, report);
    }
    report.errors = process_.readAllStandardError().toStdString();
    return report;
}

JackSource::JackSource(const QString& program, const QString& client)
    : program_(program), client_(client) {}

JackSource::~JackSource() {
    if (process_.state() != QProcess::NotRunning) {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

std::optional<std::string> JackSource::ReadLine(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() ||
            !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (!process_.canReadLine()) {
                return std::nullopt;
            }
            break;
        }
    }
    return process_.readLine().trimmed().toStdString();
}

bool JackSource::Start(std::chrono::milliseconds timeout) {
    process_.start(program_, {"--client", client_});
    if (!process_.waitForStarted(static_cast<int>(timeout.count()))) {
        return false;
    }
    const auto line = ReadLine(timeout);
    if (!line || line->rfind("ready ", 0) != 0) {
        return false;
    }
    portName_ = line->substr(6);
    return true;
}

bool JackSource::Send(const std::string& hex, std::chrono::milliseconds timeout) {
    process_.write(QByteArray::fromStdString(hex + "\n"));
    const auto line = ReadLine(timeout);
    return line && *line == "sent " + std::to_string(++sent_);
}

std::vector<std::uint8_t> ConverterParameter(int parameter, int value) {
    return {0xF0,
            0x70,
            0x7D,
            0x00,
            static_cast<std::uint8_t>(parameter),
            static_cast<std::uint8_t>(value >> 4),
            static_cast<std::uint8_t>(value & 0x0F),
            0xF7};
}

bool InOrderWithin(const std::vector<std::vector<std::uint8_t>>& arrived,
                   const std::vector<std::vector<std::uint8_t>>& sent) {
    std::size_t next = 0;
    for (const auto& message : arrived) {
        while (next < sent.size() && sent[next] != message) {
            ++next;
        }
        if (next == sent.size()) {
            return false;
        }
        ++next;
    }
    return true;
}

ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                         std::chrono::milliseconds timeout) {
    QProcess process;
    process.start(program, arguments);
    ProgramResult result;
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        process.kill();
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.status = process.exitCode();
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

} // namespace zelton::test
