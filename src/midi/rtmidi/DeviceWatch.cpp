#include "midi/rtmidi/DeviceWatch.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace zelton::midi {

// A sequencer client subscribed to System:Announce; each read says whether anything announced a
// client or port coming, going or changing.
class AlsaAnnouncements {
public:
    [[nodiscard]] static std::unique_ptr<AlsaAnnouncements> Open(const std::string& clientName) {
        auto watch = std::unique_ptr<AlsaAnnouncements>(new AlsaAnnouncements);
        if (snd_seq_open(&watch->seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
            watch->seq_ = nullptr;
            return nullptr;
        }
        snd_seq_set_client_name(watch->seq_, clientName.c_str());
        const int port = snd_seq_create_simple_port(
            watch->seq_, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
            SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_seq_connect_from(watch->seq_, port, SND_SEQ_CLIENT_SYSTEM,
                                             SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0) {
            return nullptr;
        }
        return watch;
    }
    ~AlsaAnnouncements() {
        if (seq_ != nullptr) {
            snd_seq_close(seq_);
        }
    }
    AlsaAnnouncements(const AlsaAnnouncements&) = delete;
    AlsaAnnouncements& operator=(const AlsaAnnouncements&) = delete;

    // Waits up to `wait` for announcements; true when one concerns the devices listed, or when
    // some were lost.
    [[nodiscard]] bool Read(std::chrono::milliseconds wait) {
        const int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
        std::vector<pollfd> fds(static_cast<std::size_t>(std::max(count, 0)));
        snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        if (::poll(fds.data(), fds.size(), static_cast<int>(wait.count())) <= 0) {
            return false;
        }
        bool changed = false;
        for (;;) {
            snd_seq_event_t* event = nullptr;
            const int got = snd_seq_event_input(seq_, &event);
            if (got == -ENOSPC) {
                // The sequencer's pool for us ran over and it dropped every announcement it
                // held: anything may have come or gone, so everything is to be listed again.
                changed = true;
                continue;
            }
            if (got < 0 || event == nullptr) {
                break;
            }
            switch (event->type) {
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
            case SND_SEQ_EVENT_CLIENT_CHANGE:
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
                changed = true;
                break;
            default:
                break;
            }
        }
        return changed;
    }

private:
    AlsaAnnouncements() = default;
    snd_seq_t* seq_ = nullptr;
};

DeviceWatch::DeviceWatch(jack::JackClient* jack, bool useAlsa, std::string clientName)
    : jack_(jack), useAlsa_(useAlsa), clientName_(std::move(clientName)) {}

DeviceWatch::~DeviceWatch() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (observing_) {
        jack_->RemoveObserver(*this);
    }
}

bool DeviceWatch::Watch(std::function<void()> changed) {
    const bool watching = static_cast<bool>(changed);
    {
        std::lock_guard tell(tellMutex_);
        changed_ = std::move(changed);
    }
    if (watching && !thread_.joinable()) {
        if (useAlsa_) {
            // Without a sequencer there is nothing to tell of; with one that cannot be read the
            // caller lists by itself from time to time.
            if (snd_seq_t* probe = nullptr;
                snd_seq_open(&probe, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) >= 0) {
                snd_seq_close(probe);
                alsa_ = AlsaAnnouncements::Open(clientName_ + " watch");
                alsaTold_ = alsa_ != nullptr;
            }
        }
        if (jack_ != nullptr) {
            jack_->AddObserver(*this);
            observing_ = true;
        }
        thread_ = std::thread([this] { Run(); });
    }
    return alsaTold_;
}

void DeviceWatch::Tell() {
    std::lock_guard tell(tellMutex_);
    if (changed_) {
        changed_();
    }
}

void DeviceWatch::PortRegistered(const std::string& /*port*/, bool /*registered*/) {
    Tell();
}

void DeviceWatch::ClientRegistered(const std::string& /*client*/, bool /*registered*/) {
    Tell();
}

void DeviceWatch::ServerGone() {
    Tell();
}

void DeviceWatch::ServerBack() {
    Tell();
}

void DeviceWatch::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        lock.unlock();
        // A server that went away (or was never there) is asked for again; its coming back is
        // told through ServerBack.
        if (jack_ != nullptr && !jack_->Connected()) {
            (void)jack_->Connect();
        }
        const bool announced = alsa_ != nullptr && alsa_->Read(kWatchPeriod);
        if (announced) {
            Tell();
        }
        lock.lock();
        if (alsa_ == nullptr) {
            wake_.wait_for(lock, kWatchPeriod, [this] { return stop_; });
        }
    }
}

} // namespace zelton::midi
