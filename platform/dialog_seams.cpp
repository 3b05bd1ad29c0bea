// The dialogs of platform/dialogs.h on either system: a test's queued answer when there is one, else
// the system's own box or dialog.
#include "platform/system_dialogs.h"

#include <deque>
#include <mutex>

#include "platform/codepage.h"

namespace platform {
namespace {

struct Seams {
    std::mutex mutex;
    std::deque<Answer> answers;
    std::deque<std::optional<std::filesystem::path>> fileNames;
    std::vector<std::u16string> shown;
    SaveDialogSetup lastSetup;
};

Seams& seams() {
    static Seams instance;
    return instance;
}

// Records `text` as shown and hands out the next queued answer, nullopt when none is queued.
std::optional<Answer> takeMessageAnswer(std::u16string_view text) {
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.shown.emplace_back(text);
    if (s.answers.empty()) return std::nullopt;
    Answer answer = s.answers.front();
    s.answers.pop_front();
    return answer;
}

// Records `setup` as the last one asked and hands out the next queued file name (itself nullopt for
// a cancelled dialog); nullopt when none is queued.
std::optional<std::optional<std::filesystem::path>> takeSaveFileName(const SaveDialogSetup& setup) {
    Seams& s = seams();
    std::lock_guard lock(s.mutex);
    s.lastSetup = setup;
    if (s.fileNames.empty()) return std::nullopt;
    std::optional<std::filesystem::path> name = std::move(s.fileNames.front());
    s.fileNames.pop_front();
    return name;
}

}  // namespace

void showMessage(std::string_view text) { showMessage(toUtf16(text, 936)); }

void showMessage(std::u16string_view text) {
    if (takeMessageAnswer(text)) return;
    showSystemBox(text, false);
}

bool askYesNo(std::string_view text) {
    const std::u16string shown = toUtf16(text, 936);
    if (auto answer = takeMessageAnswer(shown)) return *answer == Answer::Yes;
    return showSystemBox(shown, true);
}

bool FileDialog::show() {
    std::optional<std::optional<std::filesystem::path>> queued = takeSaveFileName(setup_);
    std::optional<std::filesystem::path> name = queued ? std::move(*queued) : showSystemSaveDialog(setup_);
    if (!name) return false;
    fileName_ = std::move(*name);
    return true;
}

void queueMessageAnswer(Answer answer) {
    std::lock_guard lock(seams().mutex);
    seams().answers.push_back(answer);
}

void queueSaveFileName(std::optional<std::filesystem::path> name) {
    std::lock_guard lock(seams().mutex);
    seams().fileNames.push_back(std::move(name));
}

std::vector<std::string> shownMessages() {
    std::vector<std::string> texts;
    for (const std::u16string& text : shownMessagesUtf16()) texts.push_back(fromUtf16(text, 936));
    return texts;
}

std::vector<std::u16string> shownMessagesUtf16() {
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
