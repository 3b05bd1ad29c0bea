// The export on real controls of the platform's window: the bytes of the text file, the dialog and the
// question, the workbook for .xlsx names, names in any script, links and long names, and a failed write
// that leaves the old file alone. The text and the cells alone are in export_text_test.cpp. The
// workbook's cells are read back with Qt, a failed write is staged with a Linux file size limit and
// links are made with Linux's symlink: those cases are Linux's; a file held open by another program is
// Windows'.

#include "research/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <QProcess>
#include <QXmlStreamReader>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/controls.h"
#include "platform/codepage.h"
#include "platform/dialogs.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/gbk_literal.h"
#include "platform/list_control.h"
#include "platform/shell_open.h"
#include "platform/window.h"
#include "research/export_text.h"

namespace {

using platform::gbk;
using testing::ElementsAre;

const char* const kTitles[] = {"编号", "关键词", "展现指数", "点击指数", "点击率", "点击转化率", "市场均价", "竞争度"};

std::vector<platform::ListControl::Column> eightColumns() {
    std::vector<platform::ListControl::Column> columns;
    for (const char* title : kTitles) columns.push_back({gbk(title), 100});
    return columns;
}

std::string header() {
    std::string line;
    for (const char* title : kTitles) line += gbk(title) + "\t";
    return line + "\r\n";
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "<missing>";
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    ASSERT_TRUE(file.write(content.data(), static_cast<std::streamsize>(content.size())));
}

// The two controls the export shows its progress in, real ones of the platform's window.
platform::WindowLayout exportControls() {
    platform::WindowLayout window;
    window.name = "exportWindow";
    window.width = 600;
    window.height = 100;
    window.controls = {
        {.name = "progressBar", .kind = platform::ControlKind::ProgressBar, .width = 540, .height = 16},
        {.name = "exportLabel", .kind = platform::ControlKind::Label, .y = 30, .width = 208, .height = 40}};
    return window;
}

// A folder of the test's own, removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder() {
        path_ = std::filesystem::temp_directory_path() / ("quorvik-export-test-" + std::to_string(std::random_device()()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ExportTest : public testing::Test {
protected:
    void SetUp() override {
        platform::clearShownMessages();
        platform::setShellOpenObserver([this](const std::string& target) { opened_.push_back(target); });
        platform::setProgressMaximum(progressBar_, 100);
        platform::setProgressPosition(progressBar_, 50);
    }
    void TearDown() override { platform::setShellOpenObserver({}); }

    std::string path(const char* name) const { return (folder_.path() / name).string(); }
    void addRows(const std::vector<platform::ListRow>& rows) { list_.appendRows(rows); }
    void exportTo(std::optional<std::filesystem::path> name,
                  std::optional<platform::Answer> answer = platform::Answer::No) {
        platform::queueSaveFileName(std::move(name));
        if (answer) platform::queueMessageAnswer(*answer);
        research::exportList(&list_, progressBar_, exportLabel_, &fileDialog_);
    }
    // The names in a folder (the test's own by default) as UTF-8.
    std::vector<std::string> fileNamesInFolder(const std::filesystem::path& folder = {}) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? folder_.path() : folder)) {
            names.push_back(platform::pathText(entry.path().filename(), 65001));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder folder_;
    platform::ListControl list_{eightColumns()};
    platform::Window window_{exportControls()};
    platform::Control* progressBar_ = window_.control("progressBar");
    platform::Control* exportLabel_ = window_.control("exportLabel");
    platform::FileDialog fileDialog_;
    std::vector<std::string> opened_;
};

TEST_F(ExportTest, WritesEveryCellFollowedByATabAndEveryLineByCrLf) {
    addRows({{"1", gbk("连衣裙"), "1200", "35", "2.92%", "1.5%", "0.87", "410"},
             {"2", "a", "", "x", "y", "z", "w", "v"}});
    exportTo(path("out.xls"));
    EXPECT_EQ(readFile(path("out.xls")), header() + "1\t" + gbk("连衣裙") +
                                             "\t1200\t35\t2.92%\t1.5%\t0.87\t410\t\r\n"
                                             "2\ta\t\tx\ty\tz\tw\tv\t\r\n");
    EXPECT_EQ(platform::progressMaximum(progressBar_), 2);
    EXPECT_EQ(platform::progressPosition(progressBar_), 2);
    EXPECT_EQ(platform::controlText(exportLabel_), gbk("整合完毕"));
    const platform::SaveDialogSetup setup = platform::lastSaveDialogSetup();
    EXPECT_EQ(setup.initialName, "*.xls");
    EXPECT_EQ(setup.filter, "(*.xls)|*.xls|(*.xlsx)|*.xlsx");
    EXPECT_TRUE(setup.confirmOverwrite);
    EXPECT_TRUE(setup.extensionOfType);
    EXPECT_THAT(platform::shownMessages(), ElementsAre(gbk("文件已经导出 是否马上打开？")));
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ExportTest, AnEmptyListGivesTheHeaderAlone) {
    exportTo(path("empty.xls"));
    EXPECT_EQ(readFile(path("empty.xls")), header());
    EXPECT_EQ(platform::progressMaximum(progressBar_), 0);
    EXPECT_EQ(platform::progressPosition(progressBar_), 0);
}

TEST_F(ExportTest, ACellWithATabIsWrittenAsItStands) {
    addRows({{"1", "a\tb", "", "", "", "", "", "c"}});
    exportTo(path("tab"));  // a name without an extension, as a dialog without the type's extension gives it
    EXPECT_EQ(readFile(path("tab")), header() + "1\ta\tb\t\t\t\t\t\tc\t\r\n");
}

TEST_F(ExportTest, YesOpensTheFile) {
    exportTo(path("open.xls"), platform::Answer::Yes);
    EXPECT_THAT(opened_, ElementsAre(path("open.xls")));
}

// Yes, where the system has no program for the file (none for .xls here, nor under wine): the box
// gives the path to open by hand.
TEST_F(ExportTest, AFileTheSystemCannotOpenIsNamedToOpenByHand) {
    platform::setShellOpenObserver({});
    platform::queueMessageAnswer(platform::Answer::Yes);
    platform::queueMessageAnswer(platform::Answer::Ok);
    exportTo(path("open.xls"), std::nullopt);
    EXPECT_THAT(platform::shownMessages(),
                ElementsAre(gbk("文件已经导出 是否马上打开？"), gbk("无法打开文件，请手动打开：") + "\r\n" +
                                                                  platform::pathText(path("open.xls"), 936)));
}

TEST_F(ExportTest, CancelStillLeavesTheLabel) {
    addRows({{"1", "a"}});
    exportTo(std::nullopt, std::nullopt);
    EXPECT_EQ(platform::controlText(exportLabel_), gbk("整合完毕"));
    EXPECT_TRUE(platform::shownMessages().empty());
    EXPECT_TRUE(fileNamesInFolder().empty());
}

TEST_F(ExportTest, AnExistingFileIsReplacedWhole) {
    writeFile(path("old.xls"), std::string(10000, 'x'));
    addRows({{"1", "a"}});
    exportTo(path("old.xls"));
    EXPECT_EQ(readFile(path("old.xls")), header() + "1\ta\t\t\t\t\t\t\t\r\n");
    EXPECT_THAT(fileNamesInFolder(), ElementsAre("old.xls"));
}


// The box of a failed export: the file, the reason and what to do, each on a line of its own.
std::string failureBox(const std::filesystem::path& file, const std::string& reason) {
    return gbk("文件导出失败：") + platform::pathText(file, 936) + "\r\n" + reason + "\r\n" +
           gbk("请换一个文件夹或文件名后再试。");
}

// The common causes in our own words, on both systems and for both kinds of file: a folder that is
// gone, a folder no one may write in (root included: /sys, Z:\sys under wine), a name longer than a
// name can be. No question follows, and nothing is left behind.
TEST_F(ExportTest, AFailureSaysWhyAndWhatToDo) {
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
#ifdef _WIN32
    const std::filesystem::path closedFolder = L"Z:\\sys";
#else
    const std::filesystem::path closedFolder = "/sys";
#endif
    const struct {
        std::filesystem::path folder;
        std::string name;
        const char* reason;
    } cases[] = {
        {folder_.path() / "gone", "out", "文件夹不存在。"},
        {closedFolder, "quorvik-out", "没有在这个文件夹中写入文件的权限。"},
        {folder_.path(), std::string(300, 'a'), "文件名太长。"},
    };
    for (const auto& c : cases) {
        for (const char* extension : {".xls", ".xlsx"}) {
            platform::clearShownMessages();
            const std::filesystem::path name = c.folder / (c.name + extension);
            exportTo(name, platform::Answer::Ok);
            EXPECT_THAT(platform::shownMessages(), ElementsAre(failureBox(name, gbk(c.reason))))
                << platform::pathText(name, 65001);
            EXPECT_TRUE(fileNamesInFolder().empty()) << testing::PrintToString(fileNamesInFolder());
        }
    }
}

// The workbook that the same rows make in the test's own folder, made in the same second as the one
// that `exportTo` makes at `target` (a workbook records the time it was made in).
std::optional<std::string> sameWorkbook(const std::filesystem::path& folder, const std::vector<std::string>& titles,
                                        const std::vector<platform::ListRow>& rows, const std::function<void()>& exportTo) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<std::string> before = research::exportWorkbook(titles, rows, folder / "before.xlsx").bytes;
        exportTo();
        const std::optional<std::string> after = research::exportWorkbook(titles, rows, folder / "after.xlsx").bytes;
        if (before == after) return after;  // both in one second, and the export between them too
    }
    return std::nullopt;
}

std::vector<std::string> gbkTitles() {
    std::vector<std::string> titles;
    for (const char* title : kTitles) titles.push_back(gbk(title));
    return titles;
}

// Names that the program's code page lacks (Korean, an emoji) beside Chinese ones, on any ANSI code
// page of the system: both kinds of file are written where the dialog said, with the bytes they have
// in a plain folder, and opened there.
TEST_F(ExportTest, AFolderNamedInAnyScriptGetsBothKindsOfFile) {
    const std::filesystem::path folder = folder_.path() / u8"导出 내보내기 \U0001F4CA";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::vector<platform::ListRow> rows = {{"1", gbk("连衣裙"), "1200", "35", "2.92%", "1.5%", "0.87", "410"}};
    addRows(rows);
    const std::filesystem::path text = folder / u8"关键词 키워드.xls";
    const std::filesystem::path book = folder / u8"关键词 키워드.xlsx";

    exportTo(text, platform::Answer::Yes);
    EXPECT_EQ(readFile(text), header() + "1\t" + gbk("连衣裙") + "\t1200\t35\t2.92%\t1.5%\t0.87\t410\t\r\n");
    EXPECT_THAT(opened_, ElementsAre(platform::pathText(text, 65001)));
    const std::optional<std::string> expected = sameWorkbook(folder_.path(), gbkTitles(), rows, [&] { exportTo(book); });
    ASSERT_TRUE(expected.has_value());
    EXPECT_TRUE(readFile(book) == *expected) << "the workbook differs from the one made in a plain folder";
    EXPECT_THAT(fileNamesInFolder(folder), ElementsAre("关键词 키워드.xls", "关键词 키워드.xlsx"));
    for (const std::string& message : platform::shownMessages()) EXPECT_EQ(message, gbk("文件已经导出 是否马上打开？"));
}

// A name as long as a name can be but five: the file beside it that holds the export until it takes
// its place would be longer than a name can be, so it gets a short one.
TEST_F(ExportTest, AFileNameOf250BytesWorks) {
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
    for (const char* extension : {".xls", ".xlsx"}) {
        platform::clearShownMessages();
        const std::filesystem::path target = folder_.path() / (std::string(250 - std::strlen(extension), 'a') + extension);
        exportTo(target);
        EXPECT_THAT(platform::shownMessages(), ElementsAre(gbk("文件已经导出 是否马上打开？"))) << extension;
        EXPECT_EQ(readFile(target).substr(0, 2), std::string(extension) == ".xls" ? gbk("编号").substr(0, 2) : "PK");
        std::filesystem::remove(target);
        EXPECT_TRUE(fileNamesInFolder().empty()) << testing::PrintToString(fileNamesInFolder());
    }
}

// Rows whose words a workbook cell cannot hold whole: 1,000,013 letters, 32,768 Chinese characters (two
// bytes each here), beside one of exactly 32,767.
std::vector<platform::ListRow> rowsWithLongWords() {
    std::string chinese;
    for (int i = 0; i < 32768; ++i) chinese += gbk("连");
    return {{"1", std::string(1'000'013, 'x'), "1", "2", "3%", "4%", "5", "6"},
            {"2", std::string(32767, 'y'), "1", "2", "3%", "4%", "5", "6"},
            {"3", chinese, "1", "2", "3%", "4%", "5", "6"}};
}

// The workbook cuts them to 32,767 characters and the question's box says how many it cut; the text
// file keeps every character.
TEST_F(ExportTest, CellsAWorkbookCannotHoldAreCutThereAndNamed) {
    const std::vector<platform::ListRow> rows = rowsWithLongWords();
    addRows(rows);
    exportTo(path("long.xlsx"));
    EXPECT_THAT(platform::shownMessages(),
                ElementsAre(gbk("文件已经导出 是否马上打开？\r\n有 2 个单元格超过 32767 个字符，.xlsx 中已截断。")));
    EXPECT_EQ(readFile(path("long.xlsx")).substr(0, 2), "PK");

    platform::clearShownMessages();
    exportTo(path("long.xls"));
    EXPECT_THAT(platform::shownMessages(), ElementsAre(gbk("文件已经导出 是否马上打开？")));
    std::string expected = header();
    for (const platform::ListRow& row : rows) {
        for (const std::string& cell : row) expected += cell + "\t";
        expected += "\r\n";
    }
    EXPECT_TRUE(readFile(path("long.xls")) == expected) << "the text file lost characters";
}

#ifdef _WIN32
// Another program's hold on a file, as a spreadsheet program holds an open workbook: shared for reading
// alone, so nothing can take the file's place while it is open.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Held for good: the export fails with its message and the reason on a second line, the old file
// stays as it was, and nothing of the export is left.
TEST_F(ExportTest, AFileHeldOpenStaysAsItWasAndTheMessageTellsWhy) {
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
    for (const char* name : {"held.xls", "held.xlsx"}) {
        platform::clearShownMessages();
        const std::filesystem::path target = folder_.path() / name;
        writeFile(target, "old");
        {
            HeldFile held(target);
            ASSERT_TRUE(held.held());
            exportTo(target, platform::Answer::Ok);
        }
        EXPECT_EQ(readFile(target), "old") << name;
        EXPECT_THAT(platform::shownMessages(),
                    ElementsAre(failureBox(target, gbk("文件正被另一个程序使用（例如在表格程序中打开着），或是只读文件。"))))
            << name;
        std::filesystem::remove(target);
        EXPECT_TRUE(fileNamesInFolder().empty()) << testing::PrintToString(fileNamesInFolder());
    }
}

// Held a moment, as a virus scanner or the indexer looks at a file: let go a tenth of a second after the
// export's new file appears beside it, it is replaced all the same.
TEST_F(ExportTest, AFileHeldAMomentIsReplacedOnceLetGo) {
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
    const std::filesystem::path target = folder_.path() / "moment.xls";
    writeFile(target, "old");
    HeldFile held(target);
    ASSERT_TRUE(held.held());
    std::atomic<bool> ended = false;
    std::thread scanner([&] {
        while (fileNamesInFolder().size() < 2 && !ended) Sleep(1);
        Sleep(100);
        held.release();
    });
    exportTo(target);
    ended = true;
    scanner.join();
    EXPECT_EQ(readFile(target), header() + "1\ta\t1200\t35\t2.92%\t1.5%\t0.87\t410\t\r\n");
    EXPECT_THAT(platform::shownMessages(), ElementsAre(gbk("文件已经导出 是否马上打开？")));
    EXPECT_THAT(fileNamesInFolder(), ElementsAre("moment.xls"));
}

#else
// The system's words for an error of no common cause, as the message of a failed export shows them on
// its second line.
std::string systemWords(int error) { return std::generic_category().message(error); }

// A file system that takes no more bytes, staged with the file size limit (root passes every
// permission check): the old file stays as it was and no temporary file is left behind.
TEST_F(ExportTest, AFailedWriteLeavesTheOldFileIntact) {
    const std::string old = "old content\r\n";
    // The text file fails in the system's write, which tells why; the workbook inside the library.
    const struct {
        const char* name;
        std::string reason;
    } cases[] = {{"full.xls", systemWords(EFBIG)}, {"full.xlsx", systemWords(EFBIG)}};
    for (const auto& [name, reason] : cases) {
        platform::clearShownMessages();
        writeFile(path(name), old);
        std::vector<platform::ListRow> rows(2000, platform::ListRow{"1", "keyword", "2", "3", "4%", "5%", "6", "7"});
        addRows(rows);

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        exportTo(path(name), platform::Answer::Ok);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        EXPECT_EQ(readFile(path(name)), old) << name;
        EXPECT_THAT(platform::shownMessages(), ElementsAre(failureBox(path(name), reason)));
        std::filesystem::remove(path(name));
        EXPECT_TRUE(fileNamesInFolder().empty()) << testing::PrintToString(fileNamesInFolder());
    }
}

// A link, relative or absolute, to a file in another folder: the export writes through it, so the file
// it names gets the new content and the link stays a link. Nothing is left in either folder.
TEST_F(ExportTest, AnExportToALinkWritesThroughIt) {
    const std::filesystem::path real = folder_.path() / "real";
    std::filesystem::create_directory(real);
    const struct {
        const char* link;
        std::filesystem::path leadsTo;
        const char* file;
    } cases[] = {{"relative.xls", "real/target.xls", "target.xls"},
                 {"absolute.xlsx", real / "target.xlsx", "target.xlsx"}};
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
    for (const auto& c : cases) {
        writeFile(real / c.file, "old");
        std::filesystem::create_symlink(c.leadsTo, folder_.path() / c.link);
        exportTo(folder_.path() / c.link);
        EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / c.link)) << c.link;
        EXPECT_EQ(std::filesystem::read_symlink(folder_.path() / c.link), c.leadsTo);
        EXPECT_NE(readFile(real / c.file), "old") << c.link;
    }
    EXPECT_EQ(readFile(real / "target.xls"), header() + "1\ta\t1200\t35\t2.92%\t1.5%\t0.87\t410\t\r\n");
    EXPECT_EQ(readFile(real / "target.xlsx").substr(0, 2), "PK");
    EXPECT_THAT(fileNamesInFolder(), ElementsAre("absolute.xlsx", "real", "relative.xls"));
    EXPECT_THAT(fileNamesInFolder(real), ElementsAre("target.xls", "target.xlsx"));
}

// A link in a sticky, world-writable folder (as /tmp is) is followed only when the user or the
// folder's owner owns it, as the kernel's rule for protected links says: another user's link there
// could point the export at any file of ours. Owners other than the user need root to be made.
TEST_F(ExportTest, ALinkInASharedFolderIsFollowedOnlyWhenTheKernelWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "making files of another user needs root";
    constexpr uid_t other = 65534;  // nobody
    const std::filesystem::path shared = folder_.path() / "shared";
    std::filesystem::create_directory(shared);
    const std::filesystem::path target = folder_.path() / "target.xls";
    const struct {
        const char* link;
        uid_t linkOwner;
        uid_t folderOwner;
        bool followed;
    } cases[] = {
        {"others.xls", other, 0, false}, {"mine.xls", 0, 0, true}, {"folder-owners.xls", other, other, true}};
    addRows({{"1", "a"}});
    for (const auto& c : cases) {
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        writeFile(target, "old");
        const std::filesystem::path link = shared / c.link;
        std::filesystem::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
        platform::clearShownMessages();
        exportTo(link, platform::Answer::Ok);
        EXPECT_EQ(readFile(target), c.followed ? header() + "1\ta\t\t\t\t\t\t\t\r\n" : "old") << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.link;
        if (c.followed) {
            EXPECT_EQ(platform::shownMessages(), std::vector<std::string>{gbk("文件已经导出 是否马上打开？")})
                << c.link;
        } else {
            EXPECT_THAT(platform::shownMessages(),
                        ElementsAre(failureBox(link, platform::failureWords(platform::FileFailure::noPermission))));
        }
        EXPECT_THAT(fileNamesInFolder(shared), ElementsAre(c.link)) << c.link;
        std::filesystem::remove(link);
    }
}

// The system calls of one of this program's cases, seen by strace: each call's name, its arguments and
// result, whole, in the order the calls ended.
struct SystemCall {
    std::string name;
    std::string arguments;
    std::string result;
};

std::vector<SystemCall> traceCase(const char* testCase, const char* calls, const QString& traceFile) {
    QProcess strace;
    strace.start("strace", {"-f", "-qq", "-s", "4096", "-e", QString("trace=") + calls, "-o", traceFile,
                            QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                            QString("--gtest_filter=") + testCase});
    if (!strace.waitForFinished(60000) || strace.exitCode() != 0) return {};
    std::ifstream trace(traceFile.toStdString());
    std::vector<SystemCall> out;
    std::map<std::string, std::string> unfinished;  // by thread: the start of a call another one cut
    const std::regex whole(R"(^(\d+) +(\w+)\((.*)\) += (.*)$)");
    const std::regex cut(R"(^(\d+) +(.*) <unfinished \.\.\.>$)");
    const std::regex resumed(R"(^(\d+) +<\.\.\. \w+ resumed>(.*)$)");
    for (std::string line; std::getline(trace, line);) {
        std::smatch match;
        if (std::regex_match(line, match, cut)) {
            unfinished[match[1]] = match[2];
            continue;
        }
        if (std::regex_match(line, match, resumed)) line = match[1].str() + " " + unfinished[match[1]] + match[2].str();
        if (std::regex_match(line, match, whole)) out.push_back({match[2], match[3], match[4]});
    }
    return out;
}

// The file is on the disk before it takes the place of the old one, and the folder's new entry after:
// after a power cut the folder holds the old file or the new one whole, never an empty one.
TEST_F(ExportTest, TheNewFileIsOnTheDiskBeforeItTakesThePlaceAndTheFolderAfter) {
    const std::vector<SystemCall> calls = traceCase("ExportTest.AnExistingFileIsReplacedWhole", "openat,fsync,rename",
                                                    QString::fromStdString(path("trace.txt")));
    ASSERT_FALSE(calls.empty()) << "strace did not run the case";
    const std::regex renameToOld(R"re("(.*)", "(.*)/old\.xls")re");
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const SystemCall& call) {
        return call.name == "rename" && std::regex_match(call.arguments, renameToOld) && call.result == "0";
    });
    ASSERT_NE(renamed, calls.end());
    std::smatch names;
    std::regex_match(renamed->arguments, names, renameToOld);
    const std::string newFile = "\"" + names[1].str() + "\"";
    const std::string folder = "\"" + names[2].str() + "\"";
    // The descriptor each path was opened as, the last time before `end`.
    const auto openedAs = [&](const std::string& quoted, auto from, auto end) {
        std::string descriptor;
        for (auto call = from; call != end; ++call) {
            if (call->name == "openat" && call->arguments.find(", " + quoted + ",") != std::string::npos) descriptor = call->result;
        }
        return descriptor;
    };
    const std::string file = openedAs(newFile, calls.begin(), renamed);
    ASSERT_FALSE(file.empty()) << newFile;
    EXPECT_TRUE(std::any_of(calls.begin(), renamed, [&](const SystemCall& call) {
        return call.name == "fsync" && call.arguments == file && call.result == "0";
    })) << "no fsync of the new file before the rename";
    const auto after = std::find_if(renamed, calls.end(), [&](const SystemCall& call) {
        return call.name == "openat" && call.arguments.find(", " + folder + ",") != std::string::npos &&
               call.arguments.find("O_DIRECTORY") != std::string::npos;
    });
    ASSERT_NE(after, calls.end()) << "the folder was not opened after the rename";
    EXPECT_TRUE(std::any_of(after, calls.end(), [&](const SystemCall& call) {
        return call.name == "fsync" && call.arguments == after->result;
    })) << "no fsync of the folder after the rename";
}

// The new file is the user's alone (0600) while it is written; whole, it takes the mode of the file it
// replaces, or that of any new file of the user's (0666 less the umask).
TEST_F(ExportTest, TheNewFileIsTheUsersAloneUntilItIsWhole) {
    addRows({{"1", "a"}});
    const struct {
        const char* name;
        std::optional<mode_t> existing;
        mode_t umask;
        mode_t after;
    } cases[] = {{"private.xls", 0600, 022, 0600},
                 {"group.xls", 0640, 022, 0640},
                 {"shared.xls", 0666, 077, 0666},
                 {"new.xls", std::nullopt, 027, 0640},
                 {"new-default.xls", std::nullopt, 022, 0644}};
    for (const auto& c : cases) {
        if (c.existing) {
            writeFile(path(c.name), "old");
            ASSERT_EQ(::chmod(path(c.name).c_str(), *c.existing), 0);
        }
        const mode_t before = ::umask(c.umask);
        exportTo(path(c.name));
        ::umask(before);
        struct stat written {};
        ASSERT_EQ(::stat(path(c.name).c_str(), &written), 0) << c.name;
        EXPECT_EQ(written.st_mode & 07777, c.after) << c.name;
    }

    // Seen by strace: made with 0600, and given its mode only after the last write.
    const std::vector<SystemCall> calls =
        traceCase("ExportTest.AnExistingFileIsReplacedWhole", "openat,write,chmod,fchmodat,fchmod,rename",
                  QString::fromStdString(path("trace.txt")));
    ASSERT_FALSE(calls.empty()) << "strace did not run the case";
    const auto made = std::find_if(calls.begin(), calls.end(), [](const SystemCall& call) {
        return call.name == "openat" && call.arguments.find("old.xls.") != std::string::npos &&
               call.arguments.find("O_EXCL") != std::string::npos;
    });
    ASSERT_NE(made, calls.end());
    EXPECT_TRUE(made->arguments.ends_with(", 0600")) << made->arguments;
    // The descriptor's number is free again once the file is closed after its rename, so only the
    // writes before that rename are the new file's.
    const auto renamed = std::find_if(made, calls.end(), [](const SystemCall& call) {
        return call.name == "rename" && call.arguments.find("old.xls.") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end());
    const auto lastWrite = std::find_if(std::make_reverse_iterator(renamed), std::make_reverse_iterator(made),
                                        [&](const SystemCall& call) {
                                            return call.name == "write" &&
                                                   call.arguments.starts_with(made->result + ",");
                                        });
    const auto modeGiven = std::find_if(made, renamed, [](const SystemCall& call) {
        return call.name.find("chmod") != std::string::npos &&
               call.arguments.find("old.xls.") != std::string::npos;
    });
    ASSERT_NE(lastWrite, std::make_reverse_iterator(made)) << "no write of the new file before its rename";
    ASSERT_NE(modeGiven, renamed) << "the new file got no mode before its rename";
    EXPECT_LT(std::distance(calls.begin(), lastWrite.base() - 1), std::distance(calls.begin(), modeGiven));
}

// One cell of a sheet as the workbook holds it.
struct SheetValue {
    std::string type;  // "text" (shared or inline), "n" number
    std::string value;  // the text, or the number as written
    bool styled = false;
    bool formula = false;
    bool operator==(const SheetValue&) const = default;
};

void PrintTo(const SheetValue& v, std::ostream* os) {
    *os << v.type << ":" << v.value << (v.styled ? " styled" : "") << (v.formula ? " formula" : "");
}

QByteArray unzipPart(const std::string& file, const char* part) {
    QProcess unzip;
    unzip.start("unzip", {"-p", QString::fromStdString(file), part});
    if (!unzip.waitForFinished(30000)) return {};
    return unzip.readAllStandardOutput();
}

// The cells of the first sheet by reference ("A1"), read back from the file.
std::map<std::string, SheetValue> readSheet(const std::string& file) {
    std::vector<std::string> shared;
    QXmlStreamReader strings(unzipPart(file, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si") {
            std::string text;
            while (!(strings.readNext() == QXmlStreamReader::EndElement && strings.name() == u"si")) {
                if (strings.isStartElement() && strings.name() == u"t") text += strings.readElementText().toStdString();
            }
            shared.push_back(text);
        }
    }
    std::map<std::string, SheetValue> cells;
    QXmlStreamReader sheet(unzipPart(file, "xl/worksheets/sheet1.xml"));
    std::string ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == u"c") {
            ref = sheet.attributes().value("r").toString().toStdString();
            SheetValue& cell = cells[ref];
            cell.type = sheet.attributes().hasAttribute("t") ? sheet.attributes().value("t").toString().toStdString() : "n";
            cell.styled = sheet.attributes().hasAttribute("s");
        } else if (sheet.name() == u"f") {
            cells[ref].formula = true;
        } else if (sheet.name() == u"v" || sheet.name() == u"t") {
            SheetValue& cell = cells[ref];
            cell.value = sheet.readElementText().toStdString();
            if (cell.type == "s") cell.value = shared.at(std::stoul(cell.value));
            if (cell.type == "s" || cell.type == "inlineStr" || cell.type == "str") cell.type = "text";
        }
    }
    return cells;
}

TEST_F(ExportTest, AnXlsxNameGetsAWorkbookWithTheSameCells) {
    addRows({{"1", "123", "1200", "35", "2.92%", "1.5%", "0.87", "410"},
             {"2", gbk("连衣裙"), "=1+1", "1e5", "%", "-3%", "", gbk("高")}});
    exportTo(path("out.xlsx"));
    const std::map<std::string, SheetValue> cells = readSheet(path("out.xlsx"));
    const auto text = [](const char* utf8) { return SheetValue{"text", utf8}; };
    const auto number = [](const char* value) { return SheetValue{"n", value}; };
    const auto percent = [](const char* value) { return SheetValue{"n", value, true}; };
    std::map<std::string, SheetValue> expected = {
        {"A2", number("1")},  {"B2", text("123")},   {"C2", number("1200")},     {"D2", number("35")},
        {"E2", percent("0.0292")}, {"F2", percent("0.015")}, {"G2", number("0.87")}, {"H2", number("410")},
        {"A3", number("2")},  {"B3", text("连衣裙")}, {"C3", text("=1+1")},       {"D3", text("1e5")},
        {"E3", text("%")},    {"F3", percent("-0.03")}, {"H3", text("高")},
    };
    for (size_t c = 0; c < 8; ++c) expected[std::string(1, static_cast<char>('A' + c)) + "1"] = text(kTitles[c]);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(readFile(path("out.xlsx")).substr(0, 2), "PK");
    EXPECT_THAT(fileNamesInFolder(), ElementsAre("out.xlsx"));
}

// What the workbook holds of the long words: each cut to exactly 32,767 characters, the one of
// 32,767 whole.
TEST_F(ExportTest, ACutCellHoldsTheFirst32767Characters) {
    addRows(rowsWithLongWords());
    exportTo(path("long.xlsx"));
    std::map<std::string, SheetValue> cells = readSheet(path("long.xlsx"));
    EXPECT_TRUE(cells["B2"].value == QString(32767, QLatin1Char('x')).toStdString());
    EXPECT_TRUE(cells["B3"].value == std::string(32767, 'y'));
    EXPECT_TRUE(cells["B4"].value == QString(32767, QChar(u'连')).toStdString());
}

// The workbook and the library's own temporary files are made beside the target: an export to a
// folder with room works whatever the temporary folder, and leaves nothing there but the workbook.
TEST_F(ExportTest, AWorkbookNeedsNoTemporaryFolder) {
    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/dev/null");  // a temporary folder where nothing can be made
    addRows({{"1", "a", "1200", "35", "2.92%", "1.5%", "0.87", "410"}});
    exportTo(path("out.xlsx"));
    if (savedTmpdir.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmpdir);
    }
    EXPECT_THAT(platform::shownMessages(), ElementsAre(gbk("文件已经导出 是否马上打开？")));
    EXPECT_EQ(readSheet(path("out.xlsx"))["B2"], (SheetValue{"text", "a"}));
    EXPECT_THAT(fileNamesInFolder(), ElementsAre("out.xlsx"));
}

#endif

}  // namespace
