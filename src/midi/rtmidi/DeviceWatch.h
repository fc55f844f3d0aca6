#pragma once
// Tells whoever asked when the devices the system service lists may have changed.
//
// JACK: the kept client's notifications (a port or a client registered or gone, the server gone)
// and, while no server answers, a new client asked for every kWatchPeriod, whose coming is told
// too. ALSA: the sequencer's announcements (a client or port started, ended or changed), read
// from the System:Announce port by a sequencer client of the watch's own. Both are read on the
// watch's thread or JACK's notification thread; the function is called there.

#include "midi/jack/JackClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelton::midi {

class AlsaAnnouncements;

class DeviceWatch final : private jack::JackGraphObserver {
public:
    static constexpr std::chrono::milliseconds kWatchPeriod{500};

    // Either may be absent (`useAlsa` false, or `jack` null). clientName names the ALSA client.
    DeviceWatch(jack::JackClient* jack, bool useAlsa, std::string clientName);
    ~DeviceWatch() override;
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // Starts (or, with an empty function, stops) telling. False when some devices the service
    // lists would go untold (an ALSA sequencer whose announcements cannot be read).
    bool Watch(std::function<void()> changed);

private:
    void PortRegistered(const std::string& port, bool registered) override;
    void ClientRegistered(const std::string& client, bool registered) override;
    void ServerGone() override;
    void ServerBack() override;

    void Tell();
    void Run();

    jack::JackClient* jack_;
    bool useAlsa_;
    std::string clientName_;
    std::unique_ptr<AlsaAnnouncements> alsa_;
    bool alsaTold_ = true; // the announcements can be read (or there is no ALSA to tell of)

    std::mutex tellMutex_; // held while the function runs
    std::function<void()> changed_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool observing_ = false;
    std::thread thread_;
};

} // namespace zelton::midi
