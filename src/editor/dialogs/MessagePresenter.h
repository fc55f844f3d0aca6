#pragma once
// Every message box of the editor goes through one presenter, so tests can answer the boxes
// instead of blocking on a modal window.

#include <QString>

class QWidget;

namespace zelton::editor {

enum class MessageIcon { None, Warning, Error };
enum class MessageButtons {
    Ok,
    OkCancel,
    // The presets could not be saved at close: "Save Preset..." or "Close Anyway".
    SavePresetOrClose,
};
enum class MessageAnswer { Ok, Cancel, SavePreset, CloseAnyway };

struct Message {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessagePresenter {
public:
    MessagePresenter() = default;
    virtual ~MessagePresenter() = default;
    MessagePresenter(const MessagePresenter&) = delete;
    MessagePresenter& operator=(const MessagePresenter&) = delete;

    virtual MessageAnswer Show(const Message& message) = 0;
};

// Modal QMessageBox over the active window.
class DialogPresenter final : public MessagePresenter {
public:
    MessageAnswer Show(const Message& message) override;
};

// The presenter in use: a DialogPresenter unless a ScopedPresenter replaced it.
[[nodiscard]] MessagePresenter& Presenter();

// Replaces the presenter for its lifetime (tests install a recording one).
class ScopedPresenter {
public:
    explicit ScopedPresenter(MessagePresenter& presenter);
    ~ScopedPresenter();
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;

private:
    MessagePresenter* previous_;
};

// The message texts and captions of the main window.
namespace texts {
inline const QString kDeviceListError = QStringLiteral("Error MIDI devices detection ");
inline const QString kDeviceListCaption = QStringLiteral("No MIDI !!!");
// Under the same caption: the output side has nothing to open.
inline const QString kNoOutputDeviceListed = QStringLiteral(
    "No MIDI Output Device: connect the converter's MIDI interface and choose it under \"Out\" "
    "on the MIDI tab. Until then presets can be edited and saved, but nothing is sent.");
inline const QString kNoOutputDeviceChosen =
    QStringLiteral("No MIDI output device is chosen: choose the converter's MIDI interface under "
                   "\"Out\" on the MIDI tab. Until then nothing is sent.");
inline const QString kAllocError = QStringLiteral("Alloc Memory Parametres");
inline const QString kAllocCaption = QStringLiteral("Fatal Error");
inline const QString kSavePresetButton = QStringLiteral("Save Preset...");
inline const QString kCloseAnywayButton = QStringLiteral("Close Anyway");
} // namespace texts

} // namespace zelton::editor
