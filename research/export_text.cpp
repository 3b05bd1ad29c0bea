#include "research/export_text.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "platform/gbk_literal.h"

namespace research {
namespace {

constexpr int kProgressStep = 1024;

void appendLine(std::string& out, const std::vector<std::string>& cells) {
    for (const std::string& cell : cells) {
        out += cell;
        out += '\t';
    }
    out += "\r\n";
}

size_t lineSize(const std::vector<std::string>& cells) {
    size_t size = 2;
    for (const std::string& cell : cells) size += cell.size() + 1;
    return size;
}

// Digits with an optional fraction and sign: what a spreadsheet shows back exactly as it was.
bool isPlainDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(whole)) return false;
    if (point != std::string_view::npos && !digits(fraction)) return false;
    return whole.size() + fraction.size() <= 15;  // beyond that a double no longer holds every digit
}

// The one owner of a workbook handle: closing writes the file and frees the handle, so it happens
// exactly once, on every path.
class Workbook {
public:
    // The library's own temporary files go to `temporaryFolder`.
    Workbook(const char* path, char* temporaryFolder) {
        lxw_workbook_options options{};
        // Rows go out as they are written, with their texts inline: a third faster than a table of
        // shared strings for a list of 100,000 different keywords, and far less memory.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = temporaryFolder;
        handle_ = workbook_new_opt(path, &options);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() { close(); }
    lxw_workbook* get() const { return handle_; }
    lxw_error close() {
        if (handle_ == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
        return workbook_close(std::exchange(handle_, nullptr));
    }

private:
    lxw_workbook* handle_ = nullptr;
};

// A cell's text in UTF-8, cut to what a workbook cell holds; `cut` counts the cells cut.
std::string cellText(std::string_view gbk, int& cut) {
    std::u16string text = platform::toUtf16(gbk, 936);
    if (text.size() > static_cast<size_t>(kWorkbookCellCharacters)) {
        size_t keep = kWorkbookCellCharacters;
        if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;  // never half a pair
        text.resize(keep);
        ++cut;
    }
    return platform::fromUtf16(text, 65001);
}

// The C library's errno for the seller: our words for a common cause, else the system's; "" for none.
std::string errnoReason() {
    const int cause = errno;
    if (cause == 0) return {};
    return platform::reasonText(platform::failureOfErrno(cause),
                                platform::convertText(std::generic_category().message(cause), 65001, 936));
}

// Why the library failed: what errno says of its failed file call, else the library's own words.
std::string workbookFailure(lxw_error error) {
    std::string reason = errnoReason();
    return reason.empty() ? lxw_strerror(error) : reason;
}

// The reason when a list has more rows or columns than a sheet.
std::string tooLargeForASheet() {
    return platform::gbk("列表超过一个工作表的上限（1048576 行），请导出为 .xls。");
}

// Writes the sheet; "" when done, else why not.
std::string writeSheet(lxw_workbook* book, const std::vector<std::string>& titles,
                       const std::vector<platform::ListRow>& rows, int& cut) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* percent = workbook_add_format(book);
    if (sheet == nullptr || percent == nullptr) return lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
    format_set_num_format(percent, "0.00%");
    if (rows.size() + 1 > LXW_ROW_MAX || titles.size() > LXW_COL_MAX) return tooLargeForASheet();

    static const std::string keywordTitle = platform::gbk("关键词");
    const auto keywordColumn = std::find(titles.begin(), titles.end(), keywordTitle) - titles.begin();
    for (size_t c = 0; c < titles.size(); ++c) {
        const lxw_error error =
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), cellText(titles[c], cut).c_str(), nullptr);
        if (error != LXW_NO_ERROR) return workbookFailure(error);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (size_t c = 0; c < rows[r].size() && c < titles.size(); ++c) {
            const std::string& text = rows[r][c];
            const auto column = static_cast<lxw_col_t>(c);
            const SheetCell cell = static_cast<ptrdiff_t>(c) == keywordColumn ? SheetCell{} : sheetCell(text);
            lxw_error error = LXW_NO_ERROR;
            switch (cell.kind) {
                case SheetCell::Kind::Number:
                    error = worksheet_write_number(sheet, row, column, cell.value, nullptr);
                    break;
                case SheetCell::Kind::Percent:
                    error = worksheet_write_number(sheet, row, column, cell.value, percent);
                    break;
                case SheetCell::Kind::Text:
                    if (!text.empty()) {
                        error = worksheet_write_string(sheet, row, column, cellText(text, cut).c_str(), nullptr);
                    }
                    break;
            }
            if (error != LXW_NO_ERROR) return workbookFailure(error);
        }
    }
    return {};
}

}  // namespace

std::string exportText(const std::vector<std::string>& titles, const std::vector<platform::ListRow>& rows,
                       const std::function<void(int rowsDone)>& progress) {
    size_t size = lineSize(titles);
    for (const platform::ListRow& row : rows) size += lineSize(row);
    std::string out;
    out.reserve(size);
    appendLine(out, titles);
    for (size_t r = 0; r < rows.size(); ++r) {
        appendLine(out, rows[r]);
        if (progress && (r + 1) % kProgressStep == 0) progress(static_cast<int>(r + 1));
    }
    if (progress) progress(static_cast<int>(rows.size()));
    return out;
}

SheetCell sheetCell(std::string_view text) {
    SheetCell cell;
    const bool percent = !text.empty() && text.back() == '%';
    const std::string_view number = percent ? text.substr(0, text.size() - 1) : text;
    if (!isPlainDecimal(number)) return cell;
    // A percentage is read as the decimal it stands for (99.99% as 0.9999): dividing by 100 afterwards
    // would round, and the sheet would hold 0.9998999999999999.
    const std::string decimal = std::string(number) + (percent ? "e-2" : "");
    double value = 0;
    if (std::from_chars(decimal.data(), decimal.data() + decimal.size(), value).ec != std::errc()) return cell;
    cell.kind = percent ? SheetCell::Kind::Percent : SheetCell::Kind::Number;
    cell.value = value;
    return cell;
}

bool wantsWorkbook(const std::filesystem::path& fileName) {
    constexpr std::string_view extension = ".xlsx";
    const auto& name = fileName.native();
    if (name.size() < extension.size()) return false;
    return std::equal(name.end() - static_cast<ptrdiff_t>(extension.size()), name.end(), extension.begin(),
                      [](auto a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

WorkbookBytes exportWorkbook(const std::vector<std::string>& titles, const std::vector<platform::ListRow>& rows,
                             const std::filesystem::path& target) {
    // The library writes only to a named file; a new file beside the target holds the workbook until
    // it is read back, and goes away with its owner. Beside the target, not in the temporary folder:
    // the export needs room where the user chose to put it, and nowhere else. Its name is plain ASCII
    // and short, so that the library, which opens files by narrow names, can open it whatever the
    // target is called.
    WorkbookBytes result;
    std::error_code error;
    const std::filesystem::path targetPath = std::filesystem::absolute(target, error);
    if (error) {
        result.failure = platform::convertText(error.message(), 65001, 936);
        return result;
    }
    platform::NewFile file(targetPath, platform::NewFile::Name::Short);
    if (!file.close()) {
        result.failure = file.failure();
        return result;
    }
    const std::optional<std::string> path = platform::narrowPath(file.path());
    // The library's own temporary files go beside it too, where the folder has a narrow name, and else
    // to the system's temporary folder.
    std::optional<std::string> folder = platform::narrowPath(file.path().parent_path());
    if (!path) {
        result.failure = platform::gbk("文件夹的路径太长，或含有系统无法交给表格库的字符。");
        return result;
    }
    {
        // errno tells the cause of a failed file call of the library; none is left from before.
        errno = 0;
        Workbook book(path->c_str(), folder ? folder->data() : nullptr);
        if (book.get() == nullptr) {
            result.failure = workbookFailure(LXW_ERROR_CREATING_XLSX_FILE);
            return result;
        }
        result.failure = writeSheet(book.get(), titles, rows, result.cutCells);
        if (!result.failure.empty()) return result;
        if (const lxw_error closed = book.close(); closed != LXW_NO_ERROR) {
            result.failure = workbookFailure(closed);
            return result;
        }
    }
    std::optional<std::string> bytes = platform::readWholeFile(file.path());
    if (!bytes || bytes->empty()) {
        result.failure = errnoReason();
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

}  // namespace research
