#pragma once

#include "editor/dialogs/MessagePresenter.h"

#include <vector>

namespace zelton::editor::test {

// Answers every message box at once with `answer` and keeps what it was asked to show.
class RecordingPresenter final : public MessagePresenter {
public:
    explicit RecordingPresenter(MessageAnswer answer = MessageAnswer::Ok) : answer_(answer) {}

    MessageAnswer Show(const Message& message) override {
        shown.push_back(message);
        return answer_;
    }

    std::vector<Message> shown;

private:
    MessageAnswer answer_;
};

// Installs a RecordingPresenter for the lifetime of a test.
class RecordedMessages {
public:
    RecordedMessages() : scope_(presenter_) {}
    [[nodiscard]] const std::vector<Message>& shown() const { return presenter_.shown; }

private:
    RecordingPresenter presenter_;
    ScopedPresenter scope_;
};

} // namespace zelton::editor::test
