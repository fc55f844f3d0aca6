#pragma once

#include "editor/editing/MessageSender.h"
#include "editor/editing/WindowReadings.h"

#include <functional>
#include <span>

namespace zelton {
class TsnParam;
}

namespace zelton::editor {

// The progress window as the bulk send drives it.
class BulkSendProgress {
public:
    virtual ~BulkSendProgress() = default;
    // Shows the window (not modal) with the progress at 0, then the maximum at messageCount.
    virtual void Show(int messageCount) = 0;
    // Sets the progress and repaints at once: no window events run during a bulk send.
    virtual void Advance(int sent) = 0;
    virtual void Hide() = 0;
};

// Sending a whole preset, recalling a preset and the write-to-flash command.
class PresetTransfer {
public:
    using Pause = std::function<void(int milliseconds)>;

    // pause defaults to the port's pause, the busy wait of every paced send, counted from the
    // moment the last message left.
    PresetTransfer(const TsnParam& store, MessageSender& sender, WindowReadings window,
                   BulkSendProgress& progress, Pause pause = {});

    // Bytes 0..16 of the current preset as parameters 35..51, each followed by a 5 ms pause (the
    // last too). The pause counts from the moment the message left, and the device places the
    // next one no earlier: the converter gets more than 5 ms between two messages whatever the
    // driver's queueing. The gauge counts the messages that left. A device that places the
    // messages itself gets all 17 at once; otherwise they go one at a time, the current preset
    // and the master channel read anew before each. A failing send stops the sequence, hides the
    // progress window and propagates.
    void SendAllParameters();
    // The same for the bytes `indices` of the current preset alone, in the order given: a step
    // of the edit history that changed several bytes goes out as a bulk send does.
    void SendBytes(std::span<const int> indices);

    // With the real-time box checked, the whole current preset as SendAllParameters sends it;
    // nothing otherwise. What a recall and a loaded parameter file send.
    void SendAllInRealTime();

    // showAndHighlight shows the preset and moves the preset buttons' highlight to it; only then
    // is the preset sent, and only with the real-time box checked, so the send reads the newly
    // chosen preset and goes out on its channel.
    void RecallPreset(int preset, const std::function<void(int)>& showAndHighlight);

    // The write-to-flash command (real-time only), then 200 ms for the converter to write its
    // flash, counted from the moment the command is on the wire, whether or not it was sent. A
    // failing send skips the pause. False when real-time sending is off and nothing was sent, so
    // that the user can be told.
    bool WriteToFlash();

private:
    const TsnParam& store_;
    MessageSender& sender_;
    WindowReadings window_;
    BulkSendProgress& progress_;
    Pause pause_;
};

} // namespace zelton::editor
