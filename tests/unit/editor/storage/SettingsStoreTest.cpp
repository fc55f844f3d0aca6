/*
 * Tests the settings store, which keeps nine integer values under fixed names. WriteSettings
 * writes them, and ReadSettings reads them back through a fresh QSettings on the same INI file, as
 * the program does at its next start. Reading counts the values in name order and stops at the
 * first one that is missing or not a 32-bit integer. Two texts for device names sit beside the
 * integers. The tests also cover which texts ReadInt32 accepts, the 1/0 mapping of booleans, and
 * where the per-user store lives.
 */
#include "editor/storage/SettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace zelton::editor {
namespace {

// A settings file of its own for each test, in the INI format the native store uses on Linux.
class SettingsStoreTest : public ::testing::Test {
protected:
    QSettings& Store() { return settings_; }

    // Writes the nine values, then replaces one by `replacement` (invalid QVariant: removed).
    void WriteWith(int index, const QVariant& replacement) {
        ASSERT_TRUE(WriteSettings(settings_, kSample));
        // The index picks the name from kSettingNames, so it is also the value's place in the
        // reading order; the stop tests expect count to equal it.
        const QString name = QString::fromLatin1(kSettingNames[static_cast<std::size_t>(index)]);
        if (replacement.isValid()) {
            settings_.setValue(name, replacement);
        } else {
            settings_.remove(name);
        }
        // The values are flushed to the file, so the separate reader in ReadBack sees them instead
        // of nothing.
        settings_.sync();
    }

    // What a fresh reader of the same file finds, as the program at its next start.
    SettingsReading ReadBack() const {
        // A new QSettings reads the file from disk. It does not share the writer's in-memory
        // values.
        QSettings reader(file_, QSettings::IniFormat);
        return ReadSettings(reader);
    }

    // The nine values follow the order of kSettingNames, and one of them is negative.
    static constexpr SettingValues kSample = {120, 240, 1, 1, 0, 5, 1, -1, 1};

private:
    QTemporaryDir dir_;
    // Members are built in the order they are declared, so dir_ exists before file_ is taken from
    // it, and file_ is set before settings_ opens it.
    QString file_ = dir_.filePath(QStringLiteral("ZELTONV3.conf"));
    QSettings settings_{file_, QSettings::IniFormat};
};

TEST_F(SettingsStoreTest, ValuesHaveTheirNamesInTheirOrder) {
    // The names and their order are what the stored file holds, and the order is also the order in
    // which reading stops.
    const std::array<const char*, kSettingCount> expected = {"PX",        "PY",        "RTparam",
                                                             "ktz2merge", "ktz2start", "ktz2Input",
                                                             "midiIN",    "midiOUT",   "Fimrware"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_STREQ(kSettingNames[i], expected[i]) << i;
    }
}

TEST_F(SettingsStoreTest, WrittenValuesReadBackComplete) {
    ASSERT_TRUE(WriteSettings(Store(), kSample));
    const SettingsReading reading = ReadBack();
    EXPECT_TRUE(reading.Complete());
    EXPECT_EQ(reading.values, kSample);
}

TEST_F(SettingsStoreTest, DeviceNamesAreTwoTextsBesideTheNineIntegers) {
    ASSERT_TRUE(WriteSettings(Store(), kSample));
    // The output name has a colon and a non-ASCII letter, to check that the text comes back
    // exactly as written.
    ASSERT_TRUE(WriteDeviceNames(Store(), {"Keystation 49 MIDI 1", "Zelton: Port ü 2"}));
    QSettings reader(Store().fileName(), QSettings::IniFormat);
    EXPECT_EQ(ReadSettings(reader).values, kSample) << "the integers keep their meaning";
    const DeviceNameSettings names = ReadDeviceNames(reader);
    EXPECT_EQ(names.input, "Keystation 49 MIDI 1");
    EXPECT_EQ(names.output, "Zelton: Port ü 2");
    EXPECT_EQ(reader.value(QStringLiteral("midiOUTname")).toString(),
              QStringLiteral("Zelton: Port ü 2"));

    // No choice removes the name, so the place alone counts again.
    ASSERT_TRUE(WriteDeviceNames(Store(), {"In", std::nullopt}));
    QSettings again(Store().fileName(), QSettings::IniFormat);
    // std::nullopt removes the key rather than writing an empty text.
    EXPECT_FALSE(again.contains(QStringLiteral("midiOUTname")));
    EXPECT_EQ(ReadDeviceNames(again).input, "In");
}

TEST_F(SettingsStoreTest, ANameThatIsNotAPlainTextIsNoName) {
    // An integer, an empty text, 256 characters, a text with a line break and a list: none of them
    // is read as a name.
    const std::vector<QVariant> bad = {
        QVariant(5), QVariant(QString()), QVariant(QString(256, u'a')),
        QVariant(QStringLiteral("a\nb")), QVariant(QStringList{"a", "b"})};
    for (const QVariant& value : bad) {
        Store().setValue(kSettingOutputName, value);
        Store().sync();
        QSettings reader(Store().fileName(), QSettings::IniFormat);
        EXPECT_FALSE(ReadDeviceNames(reader).output.has_value()) << value.toString().toStdString();
    }
    // 255 characters of 'a' are accepted, so the length limit lies between 255 and 256.
    Store().setValue(kSettingOutputName, QString(255, u'a'));
    Store().sync();
    QSettings reader(Store().fileName(), QSettings::IniFormat);
    EXPECT_TRUE(ReadDeviceNames(reader).output.has_value()) << "255 bytes is still a name";
}

// A file with nothing in it gives a count of 0, and the reading is not complete.
TEST_F(SettingsStoreTest, EmptyStoreReadsNothing) {
    const SettingsReading reading = ReadBack();
    EXPECT_EQ(reading.count, 0);
    EXPECT_FALSE(reading.Complete());
}

// Reading stops at the first value that is missing or not a 32-bit integer: the values before
// it count, the rest are not read even where they are fine.
struct BadValueCase {
    int index;
    QVariant value;
    const char* what;
};

class SettingsStopTest : public SettingsStoreTest,
                         public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(SettingsStopTest, ReadingStopsAtTheBadValue) {
    const BadValueCase& c = GetParam();
    WriteWith(c.index, c.value);
    const SettingsReading reading = ReadBack();
    // The count is the index of the bad value. For example, a bad value at index 2 leaves PX and
    // PY counted and nothing after them.
    EXPECT_EQ(reading.count, c.index) << c.what;
    for (int i = 0; i < c.index; ++i) {
        EXPECT_EQ(reading.values[static_cast<std::size_t>(i)], kSample[static_cast<std::size_t>(i)])
            << c.what;
    }
}

// 4294967296 is one above the 32-bit range and -2147483649 one below it. Fractions, hex, a leading
// blank, an empty text, a lone sign, lists and bytes are also not integers.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsStopTest,
    ::testing::Values(
        BadValueCase{2, QVariant(QStringLiteral("yes")), "text as RTparam"},
        BadValueCase{0, QVariant(), "PX missing"}, BadValueCase{4, QVariant(), "ktz2start missing"},
        BadValueCase{8, QVariant(), "Fimrware missing"},
        BadValueCase{5, QVariant(QStringLiteral("4294967296")), "above 32 bits"},
        BadValueCase{5, QVariant(QStringLiteral("-2147483649")), "below 32 bits"},
        BadValueCase{1, QVariant(QStringLiteral("1.5")), "fraction"},
        BadValueCase{1, QVariant(QStringLiteral("0x10")), "hexadecimal text"},
        BadValueCase{1, QVariant(QStringLiteral(" 7")), "leading blank"},
        BadValueCase{1, QVariant(QStringLiteral("")), "empty text"},
        BadValueCase{1, QVariant(QStringLiteral("-")), "sign alone"},
        BadValueCase{6, QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")}), "list"},
        BadValueCase{7, QVariant(QByteArray("\x01\x02", 2)), "bytes"}));

TEST_F(SettingsStoreTest, IntegerLimitsAndSignsAreIntegers) {
    struct Case {
        QString text;
        int expected;
    };
    for (const Case& c :
         {Case{QStringLiteral("2147483647"), 2147483647},
          Case{QStringLiteral("-2147483648"), -2147483647 - 1}, Case{QStringLiteral("-1"), -1},
          Case{QStringLiteral("+3"), 3}, Case{QStringLiteral("007"), 7}}) {
        Store().setValue(QStringLiteral("PX"), c.text);
        int value = 0;
        EXPECT_TRUE(ReadInt32(Store(), QStringLiteral("PX"), value)) << c.text.toStdString();
        EXPECT_EQ(value, c.expected) << c.text.toStdString();
    }
}

// Booleans are stored as 1 or 0. Reading treats any value other than 0 as true, including negative
// numbers.
TEST_F(SettingsStoreTest, BooleansAreOneOrZeroAndAnythingButZeroIsTrue) {
    EXPECT_EQ(FromBool(true), 1);
    EXPECT_EQ(FromBool(false), 0);
    EXPECT_TRUE(ToBool(1));
    EXPECT_TRUE(ToBool(-1));
    EXPECT_TRUE(ToBool(42));
    EXPECT_FALSE(ToBool(0));
}

// The file QSettings gives the current user for "Tessaron" / "ZELTONV3" in the native format.
TEST(SettingsLocation, UserStoreIsTessaronZeltonV3InTheNativeFormat) {
    // The expected path is built from XDG_CONFIG_HOME, the folder QSettings uses on Linux for the
    // user's native-format files.
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Tessaron/ZELTONV3.conf";
    EXPECT_EQ(UserSettingsFile(), expected);
    const auto settings = OpenUserSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->fileName(), expected);
    EXPECT_EQ(settings->format(), QSettings::NativeFormat);
}

} // namespace
} // namespace zelton::editor
