// A DLL that someone put beside a program under the name of a system DLL. Loaded, it leaves its own
// path in the process's environment, where the test that planted it looks.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH] = L"";
        GetModuleFileNameW(self, path, MAX_PATH);
        SetEnvironmentVariableW(L"QUORVIK_PLANTED_DLL_LOADED", path);
    }
    return TRUE;
}
