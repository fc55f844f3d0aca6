#pragma once

#include <atomic>

namespace zelton::midi {

class EventBuffer;
class NoticeWindow;

// What MidiCallback reads on the service's thread; its address is the instance value a port
// hands to the service at open. It stays at one address from a port's first Open until the port
// is destroyed (or an Open fails), and no device may still call back into it when it goes.
//
// eventBuffer and noticeWindow are written by the port only while no device uses the context;
// opening the device publishes them to the service's thread.
struct CallbackContext {
    EventBuffer* eventBuffer = nullptr;   // input ports only
    NoticeWindow* noticeWindow = nullptr; // where notices go
    std::atomic<bool> sysexOnly{false};   // the input port's SysexOnly, changed at any time
};

} // namespace zelton::midi
