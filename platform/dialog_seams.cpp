#include "platform/dialog_seams.h"

#include <deque>
#include <mutex>

namespace platform {
namespace {

struct Seams {
    std::mutex mutex;
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> fileNames;
    std::vector<std::string> shown;
    SaveDialogSetup lastSetup;
};

Seams& seams() {
    static Seams instance;
    return instance;
}

}  // namespace

std::optional<Answer> takeMessageAnswer(std::string_view text) {
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.shown.emplace_back(text);
    if (s.answers.empty()) return std::nullopt;
    Answer answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

std::optional<std::optional<std::string>> takeSaveFileName(const SaveDialogSetup& setup) {
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.lastSetup = setup;
    if (s.fileNames.empty()) return std::nullopt;
    std::optional<std::string> name = std::move(s.fileNames.front());
    s.fileNames.pop_front();
    return name;
}

void queueMessageAnswer(Answer answer) {
    std::lock_guard lock(seams().mutex);
    seams().answers.push_back(answer);
}

void queueSaveFileName(std::optional<std::string> name) {
    std::lock_guard lock(seams().mutex);
    seams().fileNames.push_back(std::move(name));
}

std::vector<std::string> shownMessages() {
    std::lock_guard lock(seams().mutex);
    return seams().shown;
}

void clearShownMessages() {
    std::lock_guard lock(seams().mutex);
    seams().shown.clear();
}

SaveDialogSetup lastSaveDialogSetup() {
    std::lock_guard lock(seams().mutex);
    return seams().lastSetup;
}

}  // namespace platform
