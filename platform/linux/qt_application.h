#pragma once
// The process-wide settings of the windowing library that the program owes its users: Qt's own texts
// in Chinese, and nothing kept on disk from one run to the next (no dialog history, no shader caches).

namespace platform {

// Before the QApplication exists: graphics drivers and Qt itself keep their shader caches in memory
// only. Also reaches the embedded browser's helper processes, which inherit the environment.
void prepareApplication();

// After the QApplication exists: Qt's buttons and dialogs speak Chinese, and what Qt's dialogs would
// remember (their folder history) is stored nowhere. False when the Chinese texts are not installed;
// the program then runs with Qt's English ones.
bool setUpApplication();

}  // namespace platform
