// The service contract on the virtual service, which stands in for the system service in most
// tests and so must behave as it does.

#include "MidiServiceContract.h"
#include "midi/virtual/VirtualMidiService.h"

namespace zelton::midi::contract {
namespace {

// The bench the shared contract suite drives. It names devices "Output n" and "Input n" in the
// order they are added, and keeps the service's device ids in that same order. The two flags tell
// the suite that wire failures and stalls can be produced here.
class VirtualBench {
public:
    static constexpr bool kCanFailOnWire = true;
    static constexpr bool kCanStallWire = true;

    MidiService& Service() { return service_; }

    std::string AddOutput() {
        const std::string name = "Output " + std::to_string(outputs_.size());
        outputs_.push_back(service_.AddOutputDevice(name));
        return name;
    }
    std::string AddInput() {
        const std::string name = "Input " + std::to_string(inputs_.size());
        inputs_.push_back(service_.AddInputDevice(name));
        return name;
    }

    // Waits for as many wire messages as expected and ignores the wait's result, since a shortfall
    // shows in the comparison anyway. It returns no fault on an exact match, else one line giving
    // both counts.
    std::vector<std::string> OutputFaults(const std::string& name,
                                          const std::vector<Bytes>& expected) {
        const int device = outputs_.at(Index(name));
        static_cast<void>(service_.WaitForWire(device, expected.size()));
        const auto wire = service_.WireMessages(device);
        if (wire == expected) {
            return {};
        }
        return {std::to_string(wire.size()) + " messages on the wire differ from the " +
                std::to_string(expected.size()) + " sent"};
    }

    // True when the service has handled the injected bytes and gone idle.
    bool Play(const std::string& name, const Bytes& message) {
        service_.InjectBytes(inputs_.at(Index(name)), message);
        return service_.WaitIdle();
    }
    // Nothing is lost or unconfirmed here that the test did not make so itself.
    bool ExcusedSendFailure(const std::string&, MMRESULT) { return false; }
    bool ExcusedInputLoss(const std::string&, std::size_t) { return false; }

    void FailNextOnWire(MMRESULT result) { service_.FailOnWire(result); }
    void StallWire(bool stalled) { service_.StallWire(stalled); }

private:
    // Reads the number after the last space, so "Output 2" gives 2, which indexes outputs_ or
    // inputs_; a name without a number makes stoi throw.
    static std::size_t Index(const std::string& name) {
        return static_cast<std::size_t>(std::stoi(name.substr(name.rfind(' ') + 1)));
    }

    VirtualMidiService service_;
    std::vector<int> outputs_;
    std::vector<int> inputs_;
};

using Benches = ::testing::Types<VirtualBench>;
INSTANTIATE_TYPED_TEST_SUITE_P(Virtual, MidiServiceContract, Benches);

} // namespace
} // namespace zelton::midi::contract
