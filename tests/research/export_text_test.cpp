// What an export writes, apart from any control: the text, how a cell goes into a workbook, which names
// get one, and the workbook made beside its target.

#include "research/export_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/gbk_literal.h"

namespace {

// Each case is checked for both its kind and its value, so a cell that falls back to Text must
// also carry a value of exactly 0.
TEST(SheetCell, TellsNumbersPercentsAndTexts) {
    using Kind = research::SheetCell::Kind;
    struct Case {
        const char* text;
        Kind kind;
        double value;
    };
    // The boundaries this table pins down: fifteen digits still make a Number and sixteen make
    // Text. Leading zeros are accepted, as "007" gives 7. A sign is accepted only when it is a
    // minus. Exponents, grouping commas, blanks, formulas and a bare dot on either side all stay
    // Text.
    const Case cases[] = {
        {"12", Kind::Number, 12},      {"-0.5", Kind::Number, -0.5},  {"2.92%", Kind::Percent, 0.0292},
        // The decimal a percentage stands for, exactly as the spreadsheet reads "0.9999", not 99.99 / 100.
        {"99.99%", Kind::Percent, 0.9999}, {"0.57%", Kind::Percent, 0.0057}, {"-57.1%", Kind::Percent, -0.571},
        {"0%", Kind::Percent, 0},      {"007", Kind::Number, 7},      {"123456789012345", Kind::Number, 123456789012345},
        {"1234567890123456", Kind::Text, 0}, {"", Kind::Text, 0},     {"%", Kind::Text, 0},
        {"1e5", Kind::Text, 0},        {" 1", Kind::Text, 0},         {"1,000", Kind::Text, 0},
        {"=1+1", Kind::Text, 0},       {".5", Kind::Text, 0},         {"5.", Kind::Text, 0},
        {"+5", Kind::Text, 0},         {"-", Kind::Text, 0},          {"1%%", Kind::Text, 0},
        {"inf", Kind::Text, 0},        {"0x1", Kind::Text, 0},
    };
    for (const Case& c : cases) {
        const research::SheetCell cell = research::sheetCell(c.text);
        EXPECT_EQ(cell.kind, c.kind) << c.text;
        // Doubles are compared exactly, so the parse of "2.92%" must equal the literal 0.0292 bit
        // for bit.
        EXPECT_EQ(cell.value, c.value) << c.text;
    }
}

TEST(WantsWorkbook, LooksAtTheLastExtensionInAnyCase) {
    EXPECT_TRUE(research::wantsWorkbook("/a/b.xlsx"));
    EXPECT_TRUE(research::wantsWorkbook("B.XLSX"));
    EXPECT_FALSE(research::wantsWorkbook("b.xls"));
    EXPECT_FALSE(research::wantsWorkbook("b.xlsx.txt"));
    // The dot is required, but a name before it is not, as ".xlsx" below shows.
    EXPECT_FALSE(research::wantsWorkbook("xlsx"));
    EXPECT_TRUE(research::wantsWorkbook(".xlsx"));
}

TEST(ExportText, TellsTheProgressAndEndsWithEveryRow) {
    std::vector<platform::ListRow> rows(3000, platform::ListRow{"a"});
    std::vector<int> told;
    // The callback gets the count of rows done so far, once or more during the export.
    const std::string text = research::exportText({"t"}, rows, [&](int done) { told.push_back(done); });
    // The title "t" and each of the 3000 rows of "a" come to four bytes apiece: 4 + 12000 = 12004.
    EXPECT_EQ(text.size(), 4 + 3000 * 4u);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 3000);
    // The counts never go back, and the last one is the whole row count.
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

// A folder of the test's own, named in Chinese as a seller's folders often are; gone at the end.
class WorkbookFolder : public testing::Test {
protected:
    void SetUp() override {
        // The random digits give each run its own folder. create_directory returns false for a
        // folder that already exists, so a clash fails here instead of reusing it.
        const std::string digits = std::to_string(std::random_device{}());
        folder_ = std::filesystem::temp_directory_path() /
                  (u8"导出" + std::u8string(digits.begin(), digits.end()));
        ASSERT_TRUE(std::filesystem::create_directory(folder_));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path target(const char* name) const { return folder_ / name; }
    std::vector<std::filesystem::path> folderContent() const {
        // Lists only the folder's direct entries; an empty result means nothing was left behind.
        return {std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()};
    }
    std::filesystem::path folder_;
};

TEST_F(WorkbookFolder, AWorkbookIsReadBackWholeAndLeavesNothingBehind) {
    const std::vector<platform::ListRow> rows = {{"1", platform::gbk("连衣裙"), "1200", "35", "2.92%", "1.5%", "0.87", "410"}};
    const std::optional<std::string> bytes =
        research::exportWorkbook({"a", "b", "c", "d", "e", "f", "g", "h"}, rows, target("out.xlsx")).bytes;
    ASSERT_TRUE(bytes.has_value());
    // "PK" opens a zip archive, which is what an xlsx file is.
    EXPECT_EQ(bytes->substr(0, 2), "PK");
    // The workbook's bytes come back in memory, and neither the target nor any side file stays in
    // the folder.
    EXPECT_TRUE(folderContent().empty());
}

TEST_F(WorkbookFolder, NoWorkbookWhereTheFolderIsGone) {
    // The target's parent folder "gone" was never created.
    const research::WorkbookBytes book = research::exportWorkbook({"a"}, {{"1"}}, target("gone/out.xlsx"));
    EXPECT_EQ(book.bytes, std::nullopt);
    EXPECT_EQ(book.failure, platform::gbk("文件夹不存在。"));
    EXPECT_TRUE(folderContent().empty());
}

}  // namespace
