// SPDX-License-Identifier: GPL-3.0-or-later
// quorvel-launcher.exe: starts Quorvel in its working folder on Windows, with the installed word
// lists copied there as quorvel_res\. The working folder is the user's own
// (%LOCALAPPDATA%\Quorvel) unless a configuration names a class folder: folder= in
// %APPDATA%\Quorvel\quorvel.conf, else in %ProgramData%\Quorvel\quorvel.conf, else the class
// folder the installer was given (HKLM\Software\Quorvel, ClassFolder). With no data file there
// it asks once per folder whether to keep results; a "no" is remembered. --results makes the
// HTML report of the folder's results and opens it.
#include "quorvel/version.h"

#include <cwchar>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// windows.h first: the shell's headers need what it defines.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace {

const wchar_t* const title = L"Quorvel";

std::string utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& text) {
    if (text.empty())
        return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// Text for a terminal when there is one (the launcher is a windowed program: it writes to the
// console it was started from, or to redirected standard handles).
void print(const std::wstring& text, bool error = false) {
    const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    const std::wstring line = text + L"\r\n";
    DWORD written = 0;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else {
        const std::string bytes = utf8(line);
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

bool quiet() {
    // QUORVEL_LAUNCHER_QUIET=1: no dialogs (scripts, tests); messages still go to the terminal.
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"QUORVEL_LAUNCHER_QUIET", value, 8) > 0 && value[0] == L'1';
}

[[noreturn]] void fail(const std::wstring& text) {
    print(L"quorvel-launcher: " + text, true);
    if (!quiet())
        MessageBoxW(nullptr, text.c_str(), title, MB_OK | MB_ICONERROR);
    ExitProcess(1);
}

std::wstring systemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = size > 0 ? std::wstring(buffer, size) : L"error " + std::to_wstring(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.'))
        text.pop_back();
    return text;
}

std::optional<std::wstring> knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::optional<std::wstring> out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)))
        out = path;
    CoTaskMemFree(path);
    return out;
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring trim(std::wstring text) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start]))
        ++start;
    return text.substr(start);
}

// The last folder= line of a configuration file (UTF-8, with or without a byte-order mark).
std::optional<std::wstring> folderLine(const std::wstring& file) {
    std::ifstream in(file.c_str(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    std::optional<std::wstring> folder;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        first = false;
        const std::wstring text = trim(wide(line));
        const auto equals = text.find(L'=');
        if (equals == std::wstring::npos || trim(text.substr(0, equals)) != L"folder")
            continue;
        folder = trim(text.substr(equals + 1));
    }
    return folder;
}

std::optional<std::wstring> installedClassFolder() {
    wchar_t value[MAX_PATH * 4] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Quorvel", L"ClassFolder",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring folder = trim(value);
    if (folder.empty())
        return std::nullopt;
    return folder;
}

struct WorkingFolder {
    std::wstring path;
    bool classFolder = false;
    std::wstring setIn; // where a class folder was named
};

bool absolute(const std::wstring& path) {
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           path.rfind(L"\\\\", 0) == 0;
}

WorkingFolder workingFolder(bool makeOwn) {
    const auto appData = knownFolder(FOLDERID_RoamingAppData);
    const auto programData = knownFolder(FOLDERID_ProgramData);
    const auto localAppData = knownFolder(FOLDERID_LocalAppData);
    std::optional<std::wstring> folder;
    std::wstring setIn;
    for (const auto& base : {appData, programData}) {
        if (!base || folder)
            continue;
        const std::wstring file = *base + L"\\Quorvel\\quorvel.conf";
        if (auto line = folderLine(file)) {
            folder = *line;
            setIn = file;
        }
    }
    if (!folder) {
        if ((folder = installedClassFolder()))
            setIn = L"the installation (CLASSFOLDER)";
    }
    if (!folder || folder->empty()) {
        if (!localAppData)
            fail(L"cannot find the folder for the user's own data (LocalAppData)");
        WorkingFolder own{*localAppData + L"\\Quorvel", false, {}};
        if (makeOwn && !isFolder(own.path) && !CreateDirectoryW(own.path.c_str(), nullptr))
            fail(L"cannot create the working folder " + own.path + L": " +
                 systemMessage(GetLastError()));
        return own;
    }
    if (!absolute(*folder))
        fail(L"the class folder '" + *folder + L"' set in " + setIn +
             L" is not a full path (it must start with a drive, as in C:\\, or be a share, as "
             L"in \\\\server\\share)");
    // A class folder is never made here: missing, it is most often a share that is not
    // connected, and a folder made in its place would keep the results on this computer alone.
    if (!isFolder(*folder))
        fail(L"the class folder " + *folder + L" (set in " + setIn +
             L") cannot be found. If it is on a network share, the share may not be connected; "
             L"ask whoever looks after the computers.");
    return {*folder, true, setIn};
}

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}

// Opening for appending writes nothing and changes nothing; it is what the program will do.
bool appendable(const std::wstring& file) {
    const HANDLE handle =
        CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(handle);
    return true;
}

void checkAppendable(const std::wstring& work) {
    for (const wchar_t* name : {L"quorvel_dat.txt", L"quorvel_items.tsv"}) {
        const std::wstring file = work + L"\\" + name;
        if (exists(file) && !appendable(file))
            fail(L"results cannot be kept: " + file +
                 L" cannot be written to (a read-only share or folder, or a file of someone "
                 L"else's). Quorvel was not started, so that no test is lost; ask whoever looks "
                 L"after the computers.");
    }
}

void makeDataFile(const std::wstring& data) {
    const HANDLE handle = CreateFileW(data.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        fail(L"cannot make the data file " + data + L", so results cannot be kept there: " +
             systemMessage(GetLastError()));
    CloseHandle(handle);
}

// The folders whose "no" to keeping results is remembered, one a line (UTF-8).
std::wstring declinedFile() {
    const auto local = knownFolder(FOLDERID_LocalAppData);
    return local ? *local + L"\\Quorvel\\no-record.txt" : std::wstring{};
}

std::vector<std::wstring> declinedFolders() {
    std::vector<std::wstring> folders;
    std::ifstream in(declinedFile().c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            folders.push_back(wide(line));
    }
    return folders;
}

bool sameFolder(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool isDeclined(const std::wstring& work) {
    for (const auto& folder : declinedFolders())
        if (sameFolder(folder, work))
            return true;
    return false;
}

void writeDeclined(const std::vector<std::wstring>& folders) {
    const std::wstring file = declinedFile();
    CreateDirectoryW(file.substr(0, file.find_last_of(L'\\')).c_str(), nullptr);
    std::ofstream out(file.c_str(), std::ios::binary | std::ios::trunc);
    for (const auto& folder : folders)
        out << utf8(folder) << "\r\n";
    if (!out.flush())
        fail(L"cannot note the answer in " + file);
}

void rememberNo(const std::wstring& work) {
    if (isDeclined(work))
        return;
    auto folders = declinedFolders();
    folders.push_back(work);
    writeDeclined(folders);
}

void forgetNo(const std::wstring& work) {
    if (!isDeclined(work))
        return;
    auto folders = declinedFolders();
    std::erase_if(folders, [&](const std::wstring& folder) { return sameFolder(folder, work); });
    writeDeclined(folders);
}

// The installed word lists, copied into the working folder. A copy that the launcher made
// (marked by the version it came from) is renewed when another version is installed; a
// quorvel_res folder of the user's own is left alone.
void provideWordLists(const std::wstring& installed, const std::wstring& work) {
    const std::wstring res = work + L"\\quorvel_res";
    const std::wstring marker = res + L"\\installed-version.txt";
    const std::string version = QUORVEL_VERSION;
    if (isFolder(res)) {
        if (!isFile(marker))
            return;
        std::ifstream in(marker.c_str(), std::ios::binary);
        std::string copied;
        std::getline(in, copied);
        if (copied == version)
            return;
    } else if (exists(res)) {
        return;
    } else if (!CreateDirectoryW(res.c_str(), nullptr)) {
        fail(L"cannot copy the word lists into " + work + L": " + systemMessage(GetLastError()));
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((installed + L"\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        fail(L"the word lists are missing from " + installed);
    do {
        const std::wstring name = found.cFileName;
        if (!CopyFileW((installed + L"\\" + name).c_str(), (res + L"\\" + name).c_str(), FALSE))
            fail(L"cannot copy the word lists into " + work + L": " +
                 systemMessage(GetLastError()));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::ofstream out(marker.c_str(), std::ios::binary | std::ios::trunc);
    out << version << "\r\n";
}

bool hasLines(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
           !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

// A command-line argument quoted as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Runs a program and waits for it; its exit code, or nothing when it could not be started.
std::optional<DWORD> run(const std::wstring& program, const std::vector<std::wstring>& arguments,
                         const std::wstring& folder, bool wait,
                         const std::wstring& errorFile = {}) {
    std::wstring command = quoted(program);
    for (const auto& argument : arguments)
        command += L" " + quoted(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE errors = INVALID_HANDLE_VALUE;
    if (!errorFile.empty()) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        errors = CreateFileW(errorFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (errors != INVALID_HANDLE_VALUE) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
            startup.hStdOutput = errors;
            startup.hStdError = errors;
        }
    }
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr,
                                        errors != INVALID_HANDLE_VALUE,
                                        CREATE_NO_WINDOW * (errors != INVALID_HANDLE_VALUE),
                                        nullptr, folder.c_str(), &startup, &process);
    if (errors != INVALID_HANDLE_VALUE)
        CloseHandle(errors);
    if (!started)
        return std::nullopt;
    DWORD code = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string readAll(const std::wstring& file) {
    std::ifstream in(file.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int results(const std::wstring& here, const std::wstring& work) {
    const std::wstring data = work + L"\\quorvel_dat.txt";
    const std::wstring items = work + L"\\quorvel_items.tsv";
    if (!hasLines(data)) {
        const std::wstring reason =
            exists(data)
                ? L"No test has been finished in " + work + L" since recording was turned on."
                : L"Recording is off in " + work +
                      L", so no results are kept there. Start Quorvel and answer Yes to "
                      L"keeping results, or run quorvel-launcher --record.";
        print(L"quorvel-launcher: no results to report: " + reason, true);
        if (!quiet())
            MessageBoxW(nullptr, (L"There are no results to report yet. " + reason).c_str(), title,
                        MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    const auto local = knownFolder(FOLDERID_LocalAppData);
    if (!local)
        fail(L"cannot find the folder for the user's own data (LocalAppData)");
    const std::wstring outFolder = *local + L"\\Quorvel";
    CreateDirectoryW(outFolder.c_str(), nullptr);
    const std::wstring out = outFolder + L"\\quorvel-results.html";
    const std::wstring errorFile = outFolder + L"\\quorvel-results.log";
    std::vector<std::wstring> arguments{L"--html", out, L"--title", L"Quorvel results: " + work,
                                        data};
    if (hasLines(items)) {
        arguments.push_back(L"--items");
        arguments.push_back(items);
    }
    DeleteFileW(out.c_str());
    const std::wstring report = here + L"\\quorvel-report.exe";
    if (!isFile(report))
        fail(L"the report program " + report + L" is missing");
    // The report program says so when it skips lines it cannot read, and still makes the page
    // of the rest; only a missing page is a failure.
    run(report, arguments, work, true, errorFile);
    const std::string messages = readAll(errorFile);
    if (!hasLines(out))
        fail(L"the report could not be made: " + wide(messages));
    if (!messages.empty())
        print(wide(messages), true);
    print(out);
    if (reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", out.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32 &&
        !quiet())
        fail(L"the report is in " + out + L", but it could not be opened");
    return 0;
}

const wchar_t* const usage =
    L"Usage: quorvel-launcher [OPTION]\r\n"
    L"Start the Quorvel vocabulary test in its working folder.\r\n"
    L"\r\n"
    L"  --record      keep results in the working folder: make its data file, quorvel_dat.txt\r\n"
    L"  --no-record   do not ask again whether to keep results in the working folder\r\n"
    L"  --results     make the HTML report of the working folder's results and open it\r\n"
    L"  --folder      print the working folder\r\n"
    L"  --help        show this help and exit\r\n"
    L"  --version     show the version and exit\r\n"
    L"\r\n"
    L"The working folder is %LOCALAPPDATA%\\Quorvel, or the folder= line of\r\n"
    L"%APPDATA%\\Quorvel\\quorvel.conf or %ProgramData%\\Quorvel\\quorvel.conf (the user's file\r\n"
    L"first), or the class folder given to the installer (CLASSFOLDER).";

enum class Mode { Start, Record, NoRecord, Results, Folder };

int launch(const std::vector<std::wstring>& arguments) {
    Mode mode = Mode::Start;
    if (arguments.size() > 1) {
        print(L"quorvel-launcher: one option at a time", true);
        return 2;
    }
    if (!arguments.empty()) {
        const std::wstring& option = arguments.front();
        if (option == L"--help" || option == L"-h" || option == L"/?") {
            print(usage);
            return 0;
        }
        if (option == L"--version") {
            print(L"quorvel-launcher (Quorvel) " + wide(QUORVEL_VERSION));
            return 0;
        }
        if (option == L"--record")
            mode = Mode::Record;
        else if (option == L"--no-record")
            mode = Mode::NoRecord;
        else if (option == L"--results")
            mode = Mode::Results;
        else if (option == L"--folder")
            mode = Mode::Folder;
        else {
            print(L"quorvel-launcher: unknown option '" + option + L"'", true);
            print(usage, true);
            return 2;
        }
    }

    const std::wstring here = programFolder();
    const WorkingFolder folder = workingFolder(mode != Mode::Results && mode != Mode::Folder);
    const std::wstring& work = folder.path;
    const std::wstring data = work + L"\\quorvel_dat.txt";

    switch (mode) {
    case Mode::Folder:
        print(work);
        return 0;
    case Mode::Record:
        checkAppendable(work);
        if (!exists(data))
            makeDataFile(data);
        forgetNo(work);
        print(L"quorvel-launcher: recording is on: every finished test adds its line to " + data);
        return 0;
    case Mode::NoRecord:
        if (exists(data)) {
            print(L"quorvel-launcher: recording stays on while " + data +
                      L" exists; move it elsewhere to turn recording off",
                  true);
            return 1;
        }
        rememberNo(work);
        print(L"quorvel-launcher: recording stays off in " + work + L", and Quorvel asks no more");
        return 0;
    case Mode::Results:
        return results(here, work);
    case Mode::Start:
        break;
    }

    const std::wstring program = here + L"\\quorvel.exe";
    if (!isFile(program))
        fail(L"the program " + program + L" is missing");
    checkAppendable(work);
    provideWordLists(here + L"\\quorvel_res", work);
    if (!exists(data) && !isDeclined(work)) {
        if (quiet()) {
            print(L"quorvel-launcher: recording is off: no data file in " + work +
                      L" (quorvel-launcher --record turns it on)",
                  true);
        } else {
            const std::wstring question =
                L"Keep the results of the tests taken here?\n\nQuorvel keeps no results in " +
                work +
                L" yet. With Yes, every finished test adds one line to the file quorvel_dat.txt "
                L"in that folder; Quorvel results in the Start menu shows them.\n\nWith No, no "
                L"result is kept and this question is not asked again for this folder "
                L"(quorvel-launcher --record turns recording on later).";
            switch (MessageBoxW(nullptr, question.c_str(), title,
                                MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1)) {
            case IDYES:
                makeDataFile(data);
                break;
            case IDNO:
                rememberNo(work);
                break;
            default:
                return 0; // Cancel: nothing started, nothing remembered
            }
        }
    }
    if (!run(program, {}, work, false))
        fail(L"cannot start " + program + L": " + systemMessage(GetLastError()));
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Text to the console this was started from, if any.
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr)
        AttachConsole(ATTACH_PARENT_PROCESS);
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(argv[i]);
    LocalFree(argv);
    return launch(arguments);
}
