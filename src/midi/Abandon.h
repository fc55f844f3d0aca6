#pragma once

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace zelton::midi {

// Gives up memory that a device which would not close may still write into: freeing it could let
// the service write into memory that is in use again. The leak checker is told it is left on
// purpose (with everything reachable from it), so a real leak still stands out.
template <class T> void Abandon(std::unique_ptr<T>& owner) {
    [[maybe_unused]] T* const abandoned = owner.release();
#if defined(__SANITIZE_ADDRESS__)
    if (abandoned != nullptr) {
        __lsan_ignore_object(abandoned);
    }
#endif
}

} // namespace zelton::midi
