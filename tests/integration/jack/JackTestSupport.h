#pragma once
// Running the JACK MIDI sink and the command-line tool from a test, with timeouts throughout.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelton::test {

struct SinkArrival {
    std::uint32_t frame = 0; // JACK frame time
    std::vector<std::uint8_t> bytes;
};

struct SinkReport {
    std::vector<SinkArrival> arrivals;
    unsigned xruns = 0;
    bool finished = false; // ended by itself, having seen the count of events
    std::string errors;    // what it wrote on standard error
};

// zelton-jack-sink as a child process. Start() returns once its port exists.
class JackSink {
public:
    JackSink(const QString& program, const QString& client);
    ~JackSink();
    JackSink(const JackSink&) = delete;
    JackSink& operator=(const JackSink&) = delete;

    // Records until `count` events arrived (0: no limit) or Finish() gives up waiting.
    [[nodiscard]] bool Start(int count, std::chrono::milliseconds timeout);
    [[nodiscard]] const std::string& PortName() const { return portName_; }
    [[nodiscard]] unsigned Rate() const { return rate_; }
    [[nodiscard]] unsigned Period() const { return period_; }
    // Waits up to `timeout` for the sink to end by itself (at once for a sink without a count),
    // then makes it end (closing its input) and collects what it recorded.
    [[nodiscard]] SinkReport Finish(std::chrono::milliseconds timeout);

private:
    void ParseLine(const std::string& line, SinkReport& report);

    QString program_;
    QString client_;
    QProcess process_;
    int count_ = 0;
    std::string portName_;
    unsigned rate_ = 0;
    unsigned period_ = 0;
};

// zelton-jack-source as a child process: plays MIDI messages on a JACK output port.
class JackSource {
public:
    JackSource(const QString& program, const QString& client);
    ~JackSource();
    JackSource(const JackSource&) = delete;
    JackSource& operator=(const JackSource&) = delete;

    [[nodiscard]] bool Start(std::chrono::milliseconds timeout);
    [[nodiscard]] const std::string& PortName() const { return portName_; }
    // Plays one message (hex bytes, "90 3C 64") and returns once it went out.
    [[nodiscard]] bool Send(const std::string& hex, std::chrono::milliseconds timeout);

private:
    [[nodiscard]] std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

    QString program_;
    QString client_;
    QProcess process_;
    std::string portName_;
    int sent_ = 0;
};

// The converter's parameter message on MIDI channel 1, written out here and not taken from the
// program: F0 70 7D 00, the parameter, the value's high and low nibble, F7.
[[nodiscard]] std::vector<std::uint8_t> ConverterParameter(int parameter, int value);

// True when every message of `arrived` is in `sent`, in the same order: what a JACK server that
// ran late may leave of a sequence (it can drop an event, never reorder them).
[[nodiscard]] bool InOrderWithin(const std::vector<std::vector<std::uint8_t>>& arrived,
                                 const std::vector<std::vector<std::uint8_t>>& sent);

struct ProgramResult {
    int status = -1; // -1: did not finish in time or crashed
    std::string out;
    std::string err;
};

[[nodiscard]] ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                                       std::chrono::milliseconds timeout);

} // namespace zelton::test
