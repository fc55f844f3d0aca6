/*
 * Maps the editor's remembered values onto a QSettings store: nine integers read in order until
 * the first bad one, plus optional texts (device names, parameter folder) read and written apart.
 * Integer reads accept any integer variant within the 32-bit range or a plain decimal string,
 * since text-only formats return strings. Each write function checks isWritable, sets its values,
 * syncs and reports the store's status.
 */
#include "editor/storage/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace zelton::editor {

namespace {

bool InInt32Range(long long value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Optional sign, then decimal digits only: no blanks, no hex, no fraction, no exponent.
bool ParseDecimalInt32(const QString& text, int& out) {
    // Sign plus at most 11 digits keeps the value below 10^11, so the long long never overflows;
    // range is checked afterwards, e.g. "+2147483648" parses to 2147483648 and is then refused.
    if (text.isEmpty() || text.size() > 12) {
        return false;
    }
    int pos = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        pos = 1;
    }
    // A lone "-" or "+" has no digits and is refused.
    if (pos == text.size()) {
        return false;
    }
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        // Only ASCII digits pass; blanks, "0x", "." or other scripts' digits end the parse with
        // false.
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative) {
        value = -value;
    }
    if (!InInt32Range(value)) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

} // namespace

QString UserSettingsFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kSettingsOrganisation + QStringLiteral("/") + kSettingsApplication +
                  QStringLiteral(".conf"));
}

std::unique_ptr<QSettings> OpenUserSettings() {
    const QString file = UserSettingsFile();
    const QFileInfo info(file); // links followed
    // A file that does not exist yet is fine: QSettings creates it on the first sync.
    if (info.exists() && !info.isFile()) {
        return nullptr;
    }
    return std::make_unique<QSettings>(file, QSettings::NativeFormat);
}

bool ReadInt32(const QSettings& settings, const QString& name, int& out) {
    const QVariant value = settings.value(name);
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        // Every narrower integer kind goes through long long; a value outside the 32-bit range,
        // e.g. 3000000000 stored as UInt, is refused rather than cut.
        const long long wide = value.toLongLong(&ok);
        if (!ok || !InInt32Range(wide)) {
            return false;
        }
        out = static_cast<int>(wide);
        return true;
    }
    // Compared as unsigned against the int32 maximum, so values such as 3000000000 are refused and
    // none can turn negative.
    case QMetaType::ULongLong: {
        const unsigned long long wide = value.toULongLong();
        if (wide > static_cast<unsigned long long>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        out = static_cast<int>(wide);
        return true;
    }
    case QMetaType::QString:
        return ParseDecimalInt32(value.toString(), out);
    default:
        // Missing (invalid), lists, byte arrays, floating point, booleans written as text...
        return false;
    }
}

SettingsReading ReadSettings(const QSettings& settings) {
    SettingsReading reading;
    // Reading stops at the first failure and count stays at that index: if "ktz2merge" (index 3)
    // is bad, count is 3 and later values are not read even when valid.
    for (int i = 0; i < kSettingCount; ++i) {
        if (!ReadInt32(settings, QString::fromLatin1(kSettingNames[static_cast<std::size_t>(i)]),
                       reading.values[static_cast<std::size_t>(i)])) {
            break;
        }
        reading.count = i + 1;
    }
    return reading;
}

bool WriteSettings(QSettings& settings, const SettingValues& values) {
    if (!settings.isWritable()) {
        return false;
    }
    for (int i = 0; i < kSettingCount; ++i) {
        settings.setValue(QString::fromLatin1(kSettingNames[static_cast<std::size_t>(i)]),
                          values[static_cast<std::size_t>(i)]);
        // Checked after each value so the loop stops before writing past one that failed.
        if (settings.status() != QSettings::NoError) {
            return false;
        }
    }
    // The status after sync tells whether the flush to the file worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

namespace {

std::optional<std::string> ReadText(const QSettings& settings, const QString& key, int maxBytes) {
    const QVariant value = settings.value(key);
    // A number stored under a text key is refused, not converted.
    if (value.metaType().id() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = value.toString();
    const QByteArray bytes = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 200 two-byte letters make 400 bytes and are
    // refused. An empty text is refused too.
    if (bytes.isEmpty() || bytes.size() > maxBytes ||
        std::any_of(text.begin(), text.end(),
                    [](QChar c) { return c.category() == QChar::Other_Control; })) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

void WriteText(QSettings& settings, const QString& key, const std::optional<std::string>& name) {
    // An empty name is removed rather than stored, which matches ReadText refusing empty texts.
    if (name && !name->empty()) {
        settings.setValue(key, QString::fromStdString(*name));
    } else {
        settings.remove(key);
    }
}

} // namespace

DeviceNameSettings ReadDeviceNames(const QSettings& settings) {
    return {ReadText(settings, kSettingInputName, kMaxStoredDeviceName),
            ReadText(settings, kSettingOutputName, kMaxStoredDeviceName)};
}

bool WriteDeviceNames(QSettings& settings, const DeviceNameSettings& names) {
    if (!settings.isWritable()) {
        return false;
    }
    // Both names are set before the one sync, so a failure reports for the pair.
    WriteText(settings, kSettingInputName, names.input);
    WriteText(settings, kSettingOutputName, names.output);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<std::string> ReadParameterFolder(const QSettings& settings) {
    return ReadText(settings, kSettingParameterFolder, kMaxStoredFolder);
}

bool WriteParameterFolder(QSettings& settings, const std::optional<std::string>& folder) {
    if (!settings.isWritable()) {
        return false;
    }
    WriteText(settings, kSettingParameterFolder, folder);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace zelton::editor
