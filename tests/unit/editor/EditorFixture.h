#pragma once
// A main window started the way the program starts it, over the virtual MIDI service, in
// directories of its own, with the message boxes recorded instead of shown.

#include "RecordingPresenter.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileLocation.h"
#include "editor/storage/SettingsStore.h"
#include "midi/virtual/VirtualMidiService.h"
#include "preset/TsnParam.h"

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zelton::editor::test {

using Bytes = std::vector<std::uint8_t>;
using Call = midi::VirtualMidiService::Call;

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture();
    ~EditorFixture() override;

    // Runs the program's start: a new store, then the main window (its FormCreate), shown.
    TForm1& Start(MidiStart midiStart = MidiStart::WithTheWindow);
    // Closes the main window as the user does; FormClose runs.
    void Close();

    // Two input and two output devices, as most tests want them.
    void AddTwoDevicesEach();
    void RememberSettings(const SettingValues& values);
    void RememberSettingsText(const QStringList& values); // each value as stored text
    void WritePresetFile(const QString& directory, const Bytes& bytes);
    [[nodiscard]] static Bytes ReadFile(const QString& path);

    // Every message the output device saw, once the service has handled what it was given.
    [[nodiscard]] std::vector<Bytes> WireOf(int outputDevice);

    // The control of that kind and layout name (every control class has its meta-object).
    template <class T> T* Find(const char* name) const {
        T* child = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << "no control of that kind named " << name;
        return child;
    }
    template <class T> std::vector<T*> All() const {
        const QList<T*> found = form_->findChildren<T*>();
        return {found.begin(), found.end()};
    }

    [[nodiscard]] TForm1& Form() const { return *form_; }
    // The entries of the drop-down list `list`, in order.
    [[nodiscard]] QStringList Items(const char* list) const;
    [[nodiscard]] const std::vector<Message>& Shown() const { return messages_.shown(); }

    midi::VirtualMidiService service_;
    QTemporaryDir programDirectory_;
    QTemporaryDir dataDirectory_;
    EditorPaths paths_{programDirectory_.path(), dataDirectory_.path()};
    std::unique_ptr<TsnParam> store_;

private:
    RecordedMessages messages_;
    std::unique_ptr<TForm1> form_; // before the service goes: the ports talk to it
};

// Layout values are what a first start leaves on the window.
inline constexpr SettingValues kSavedSettings = {200, 150, 1, 1, 1, 5, 1, 1, 1};

} // namespace zelton::editor::test
