/*
 * Implements the editor test fixture. Construction and destruction both delete the per-user
 * settings file, so each test starts and ends without remembered settings. Start builds a fresh
 * store and main window over the fixture's virtual MIDI service and temporary paths. The other
 * helpers seed settings as values or as raw text, write and read preset files, list drop-down
 * entries, and collect what an output device received. Close and Items reach the window through
 * form_, so they need Start to have run first.
 */
#include "EditorFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace zelton::editor::test {

namespace {

void ForgetSettings() {
    QFile::remove(UserSettingsFile());
}

} // namespace

EditorFixture::EditorFixture() {
    ForgetSettings();
}

EditorFixture::~EditorFixture() {
    // The window is destroyed here in the body, before the settings file is removed, instead of
    // being left to member destruction after this body has already run.
    form_.reset();
    ForgetSettings();
}

TForm1& EditorFixture::Start(MidiStart midiStart) {
    // The store outlives its window, as in the program.
    form_.reset();
    // The old window is released first because it was built over the old *store_. A second Start
    // in one test therefore gets a new store as well as a new window.
    store_ = std::make_unique<TsnParam>();
    form_ = std::make_unique<TForm1>(*store_, service_, paths_, nullptr, midiStart);
    form_->show();
    return *form_;
}

void EditorFixture::Close() {
    form_->close();
}

void EditorFixture::AddTwoDevicesEach() {
    service_.AddInputDevice("In A");
    service_.AddInputDevice("In B");
    service_.AddOutputDevice("Out A");
    service_.AddOutputDevice("Out B");
}

void EditorFixture::RememberSettings(const SettingValues& values) {
    const auto settings = OpenUserSettings();
    // ASSERT_TRUE in a void helper ends only this helper on failure, not the calling test.
    ASSERT_TRUE(WriteSettings(*settings, values));
}

void EditorFixture::RememberSettingsText(const QStringList& values) {
    const auto settings = OpenUserSettings();
    // The loop stops at the shorter of the given list and kSettingCount, so extra texts are
    // ignored and missing ones leave their keys unset. Values go in as text, so a test can plant a
    // non-numeric value such as "yes".
    for (qsizetype i = 0; i < values.size() && i < kSettingCount; ++i) {
        settings->setValue(QString::fromLatin1(kSettingNames[static_cast<std::size_t>(i)]),
                           values[i]);
    }
    // sync writes the values out, so a settings object opened later by the window reads them.
    settings->sync();
}

void EditorFixture::WritePresetFile(const QString& directory, const Bytes& bytes) {
    // WriteOnly truncates, so any earlier preset file in that directory is replaced, not appended
    // to.
    QFile file(QDir(directory).filePath(kPresetFileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A short write fails the helper, so a test does not go on with a partial file it did not mean
    // to write.
    ASSERT_EQ(
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
        static_cast<qint64>(bytes.size()));
}

Bytes EditorFixture::ReadFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty vector, which the tests tell apart from a
    // written file by its size.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

QStringList EditorFixture::Items(const char* list) const {
    QStringList items;
    const auto* combo = Find<QComboBox>(list);
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

std::vector<Bytes> EditorFixture::WireOf(int outputDevice) {
    // The service is first waited on until idle, so messages it still holds reach the wire before
    // it is read. A wait that fails is recorded as a failure, but the messages seen so far are
    // still returned.
    EXPECT_TRUE(service_.WaitIdle());
    return service_.WireMessages(outputDevice);
}

} // namespace zelton::editor::test
