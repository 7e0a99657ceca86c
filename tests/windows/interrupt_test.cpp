// Interrupts kurvo.exe through the console's control handler while its
// transcript's new file is open, and checks that the program ends as
// Ctrl-C ends it and leaves no file behind: neither the new file nor the
// transcript.
//   interrupt_test.exe KURVO.EXE FOLDER
// Exits 0 when all holds, else 1 with the reason on standard error.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int fail(const char* reason) {
    std::fprintf(stderr, "interrupt_test: %s (error %lu)\n", reason, ::GetLastError());
    return 1;
}

// The names in folder that match pattern.
int count_matching(const std::wstring& folder, const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        ++n;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return n;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return fail("usage: interrupt_test.exe KURVO.EXE FOLDER");
    const std::wstring kurvo = argv[1], folder = argv[2];
    // The program and this one share a console, where the event is sent.
    if (::GetConsoleWindow() == nullptr && !::AttachConsole(ATTACH_PARENT_PROCESS))
        ::AllocConsole();
    // This process takes the event and goes on (a handler, unlike ignoring
    // Ctrl-C, is not handed down to the program).
    ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);

    // The data comes from a pipe that stays open: the program waits for it
    // with its transcript begun.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE data_read = nullptr, data_write = nullptr;
    if (!::CreatePipe(&data_read, &data_write, &inherit, 0)) return fail("no pipe");
    ::SetHandleInformation(data_write, HANDLE_FLAG_INHERIT, 0);
    const HANDLE null = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = data_read;
    start.hStdOutput = null;
    start.hStdError = null;
    const std::wstring transcript = folder + L"\\run.txt";
    ::SetEnvironmentVariableW(L"KURVO_TRANSCRIPT", transcript.c_str());
    ::SetEnvironmentVariableW(L"KURVO_DISPLAY", L"none");
    std::wstring command = L"\"" + kurvo + L"\"";
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(kurvo.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          nullptr, &start, &process))
        return fail("kurvo.exe did not start");
    ::CloseHandle(data_read);

    // The new file appears when the run starts.
    for (int waited = 0; count_matching(folder, L".kurvo-*") == 0; waited += 10) {
        if (waited > 10000) return fail("no new file while the program waits for its data");
        ::Sleep(10);
    }
    if (!::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return fail("the console took no Ctrl-C");
    if (::WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        return fail("the program did not end on Ctrl-C");
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(data_write);
    if (status != 0xC000013A) {
        std::fprintf(stderr, "interrupt_test: exit status %#lx, not STATUS_CONTROL_C_EXIT\n",
                     status);
        return 1;
    }
    if (count_matching(folder, L"*.*") != 2) {  // "." and ".."
        std::fprintf(stderr, "interrupt_test: files left in the folder\n");
        return 1;
    }
    std::printf("interrupt_test: Ctrl-C ended kurvo.exe (status 0xC000013A), nothing left\n");
    return 0;
}
