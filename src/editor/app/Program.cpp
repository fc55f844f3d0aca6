#include "editor/app/Program.h"

#include "editor/app/CommandLine.h"
#include "editor/app/EditorApplication.h"
#include "editor/app/TerminationSignals.h"
#include "editor/dialogs/MessagePresenter.h"
#include "editor/dialogs/TForm10.h"
#include "editor/dialogs/TForm2.h"
#include "editor/dialogs/TopLevelError.h"
#include "editor/mainwindow/TForm1.h"
#include "editor/storage/PresetFileLock.h"
#include "editor/storage/PresetFilePlan.h"
#include "editor/storage/SettingsStore.h"
#include "editor/widgets/FirstPaint.h"
#include "editor/widgets/Pictures.h"
#include "midi/rtmidi/SystemMidiService.h"
#include "preset/TsnParam.h"
#include "project/ProjectInfo.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdlib>
#include <iostream>
#include <new>
#include <span>

namespace zelton::editor {

std::unique_ptr<TsnParam> CreatePresetStore() noexcept {
    try {
        return std::make_unique<TsnParam>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Drawing the icon at every size costs more than a frame, so the main window gets it just after
// its first paint; a box that ends the program before there is one gets it at once.
void ShowApplicationIcon() {
    QApplication::setWindowIcon(ApplicationIcon());
}

} // namespace

int ReportNoPresetStore() {
    ShowApplicationIcon();
    (void)Presenter().Show(
        {texts::kAllocError, texts::kAllocCaption, MessageIcon::None, MessageButtons::OkCancel});
    return EXIT_FAILURE;
}

int ReportPresetsInUse(const QString& presetFile) {
    ShowApplicationIcon();
    (void)Presenter().Show({PresetsInUseText(presetFile), QCoreApplication::applicationName(),
                            MessageIcon::Warning, MessageButtons::Ok});
    return EXIT_FAILURE;
}

int RunEditor(TsnParam& store, midi::MidiService& service, const EditorPaths& paths) {
    // The one preset file of this run, decided before anything is opened or sent; a second
    // editor on the same presets ends here.
    PresetFilePlan plan = PlanPresetFile(paths);
    const PresetFileLock lock(plan.LockedFile());
    if (lock.Result() == PresetFileLock::Outcome::HeldByAnotherEditor) {
        return ReportPresetsInUse(lock.PresetFile());
    }

    // From here a polite signal closes the window as its close box does. One that comes while
    // the window starts (in a message box of the start) ends that box, and the close follows as
    // soon as the window is there.
    std::unique_ptr<TForm1> form1;
    bool closeRequested = false;
    const TerminationSignals politeEnd([&form1, &closeRequested] {
        closeRequested = true;
        if (form1) {
            form1->RequestClose();
        } else {
            QCoreApplication::exit(EXIT_SUCCESS);
        }
    });

    // A port that cannot even be created (its device cannot be queried) leaves no main window:
    // the error is shown and the program ends.
    try {
        // The first frame waits for no MIDI system: the devices are listed and the ports opened
        // right after it (a port error then shows just after the window).
        form1 = std::make_unique<TForm1>(store, service, paths, nullptr, MidiStart::AfterFirstPaint,
                                         std::move(plan));
    } catch (...) {
        ShowApplicationIcon();
        ReportTopLevelError(std::current_exception());
        return EXIT_FAILURE;
    }
    AfterFirstPaint(*form1, ShowApplicationIcon);
    TForm2 form2(form1->LayoutFont(), form1.get());
    // The channel dialog is built when the channel is first changed; the main window keeps it.
    TForm1* window = form1.get();
    form1->AttachWindows(form2, [window] { return new TForm10(window->LayoutFont(), window); });
    // A logout through the session manager closes the window as its close box does.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, form1.get(),
                     [&form1] { form1->RequestClose(); });
    if (closeRequested) {
        form1->RequestClose();
    }
    if (form1->HasClosed()) {
        return EXIT_SUCCESS;
    }
    form1->show();
    return QApplication::exec();
}

int EditorMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeWindows) {
    const std::span<const char* const> words(argv, static_cast<std::size_t>(argc));
    if (const auto status =
            AnswerInformationRequest(words.subspan(words.empty() ? 0 : 1), std::cout, std::cerr)) {
        return *status;
    }
    std::unique_ptr<TsnParam> store = CreatePresetStore();
    EditorApplication app(argc, argv);
    QApplication::setOrganizationName(kSettingsOrganisation);
    // Lets a Wayland desktop match the window with the desktop entry (its name and icon).
    QGuiApplication::setDesktopFileName(
        QString::fromLatin1(kApplicationId.data(), static_cast<qsizetype>(kApplicationId.size())));
    // One style everywhere: the windows are laid out in pixels.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (!store) {
        return ReportNoPresetStore();
    }
    if (beforeWindows) {
        beforeWindows(app);
    }
    const std::unique_ptr<midi::MidiService> service = midi::CreateSystemMidiService();
    return RunEditor(*store, *service, EditorPaths::ForThisProgram());
}

} // namespace zelton::editor
