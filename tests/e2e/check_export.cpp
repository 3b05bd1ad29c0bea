// Checks the files that the whole job exported against what the simulator served: the rows of the
// keywords, less those with the delete word, less the repeats, sorted by 展现指数 descending, less the
// top row (which the job deletes), numbered 1 to n. The simulator runs with --fault
// report:escaped-words, so every word holds a character its answer escapes. The expectation is
// worked out here and nowhere in the program: the delete-word test and the de-duplication written out
// plainly (as tests/app/stress_test.cpp does), the .xls text as its format is (code page 936, a TAB
// after every cell, CR LF after every line), the code page from glibc's iconv. The workbook is read
// back cell by cell, whichever system made it, and every cell's value compared.
//   e2e_check_export <run start> <records> <delete word> <xls file> <xlsx file> <keyword>...
// <run start> is when the job began, in seconds since 1970 (date +%s): the report date is the day
// before the local day then or, for a run across midnight, the day before today; either is accepted.
// Texts on the command line are UTF-8. Exit code 0 when both files hold what they should.

#include <iconv.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/report.h"
#include "tests/support/reference_passes.h"

namespace {

const char* const kTitles[] = {"编号", "关键词", "展现指数", "点击指数", "点击率", "点击转化率", "市场均价", "竞争度"};
constexpr int kColumns = 8;

// The report date that a query started at `when` asks for: the local day before, year-month-day
// without leading zeros.
std::string reportDateAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::chrono::year_month_day today{std::chrono::year{local.tm_year + 1900},
                                            std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                            std::chrono::day(static_cast<unsigned>(local.tm_mday))};
    const std::chrono::year_month_day day{std::chrono::sys_days(today) - std::chrono::days(1)};
    return std::to_string(static_cast<int>(day.year())) + "-" + std::to_string(static_cast<unsigned>(day.month())) +
           "-" + std::to_string(static_cast<unsigned>(day.day()));
}

// "755" -> "7.55", "700" -> "7", "5" -> "0.05": a count of hundredths as the list shows it.
std::string hundredths(const std::string& figure) {
    const long long value = std::stoll(figure);
    std::string text = std::to_string(value / 100);
    const long long rest = value % 100;
    if (rest != 0) {
        text += '.';
        text += static_cast<char>('0' + rest / 10);
        if (rest % 10 != 0) text += static_cast<char>('0' + rest % 10);
    }
    return text;
}

// A served record as it should stand in the list, every cell UTF-8, and the raw figures for the sheet.
struct Expected {
    std::vector<std::string> cells;  // number, word, impression, click, ctr %, cvr %, average price, competition
    sim::BidRecord record;
};

// The records served for the keywords on `date`, less the rows that hold the delete word, less each row
// whose word lies within the word of an earlier row, numbered 1 to n.
std::vector<Expected> expectedRows(const std::vector<std::string>& keywords, const std::string& deleteWord,
                                   const std::string& date, int records) {
    std::vector<sim::BidRecord> filtered;
    for (const std::string& keyword : keywords) {
        std::vector<sim::BidRecord> served = sim::recordsFor(keyword, date, records);
        for (size_t i = 0; i < served.size(); ++i) {
            sim::BidRecord r = served[i];
            // The job's simulator ends every word in a tail that the answer escapes (--fault
            // report:escaped-words); the list shows its characters, the tab as a blank.
            std::string tail(sim::kEscapedTails[i % 4]);
            for (char& c : tail) c = c == '\t' ? ' ' : c;
            r.word += tail;
            if (r.word.find(deleteWord) == std::string::npos) filtered.push_back(r);
        }
    }
    std::vector<std::string> words;
    for (const sim::BidRecord& r : filtered) words.push_back(r.word);
    const std::vector<bool> kept = testing_support::keptByDeduplication(words);
    std::vector<Expected> rows;
    for (size_t i = 0; i < filtered.size(); ++i) {
        if (!kept[i]) continue;
        const sim::BidRecord& r = filtered[i];
        rows.push_back({{std::to_string(rows.size() + 1), r.word, r.impression, r.click, hundredths(r.ctr) + "%",
                         hundredths(r.cvr) + "%", hundredths(r.avgPrice), r.competition},
                        r});
    }
    return rows;
}

// The rows as the job leaves them before its exports: sorted by 展现指数 descending by two clicks on
// its header (a stable sort by the figure's value, a cell that is no number last), then the top row
// deleted, and the rest numbered 1 to n.
std::vector<Expected> sortedByImpressionsTopDeleted(std::vector<Expected> rows) {
    const auto figure = [](const Expected& e) -> std::optional<long long> {
        const std::string& text = e.record.impression;
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return std::stoll(text);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Expected& a, const Expected& b) {
        const auto x = figure(a), y = figure(b);
        if (x && y) return *x > *y;
        return x.has_value() && !y.has_value();
    });
    if (!rows.empty()) rows.erase(rows.begin());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].cells[0] = std::to_string(i + 1);
    return rows;
}

// UTF-8 to code page 936 (glibc's CP936); nullopt for a character that code page lacks.
std::optional<std::string> toCodePage936(const std::string& utf8) {
    iconv_t converter = iconv_open("CP936", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// The .xls export as its format is: the titles, then every row, each cell followed by a TAB and each
// line by CR LF, in code page 936.
std::optional<std::string> expectedXls(const std::vector<Expected>& rows) {
    std::string text;
    for (const char* title : kTitles) text += std::string(title) + "\t";
    text += "\r\n";
    for (const Expected& row : rows) {
        for (const std::string& cell : row.cells) text += cell + "\t";
        text += "\r\n";
    }
    return toCodePage936(text);
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Code page 936 text as UTF-8 for a message, a byte that is no character there as "?".
std::string shownFromCodePage936(const std::string& text) {
    iconv_t converter = iconv_open("UTF-8", "CP936");
    if (converter == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out(text.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0 && iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        *outPtr++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

// Where two .xls texts first differ: the line's number and the line in both; "" when they are the same.
std::string firstDifference(const std::string& found, const std::string& expected) {
    if (found == expected) return {};
    size_t at = 0;
    while (at < found.size() && at < expected.size() && found[at] == expected[at]) ++at;
    const size_t lastBreak = at == 0 ? std::string::npos : expected.rfind('\n', at - 1);
    const size_t lineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    int line = 1;
    for (size_t i = 0; i < lineStart; ++i) line += expected[i] == '\n';
    const auto lineAt = [lineStart](const std::string& text) {
        if (lineStart >= text.size()) return std::string("(the end of the file)");
        return "\"" + shownFromCodePage936(text.substr(lineStart, text.find("\r\n", lineStart) - lineStart)) + "\"";
    };
    return "line " + std::to_string(line) + " is " + lineAt(found) + ", expected " + lineAt(expected);
}

// One member of the workbook's zip; empty when it has none of that name.
QByteArray member(const QString& workbook, const QString& name) {
    QProcess unzip;
    unzip.start("unzip", {"-p", workbook, name});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// The text of the element the reader stands on: its <t> elements joined, phonetic runs left out.
QString textOf(QXmlStreamReader& xml) {
    const QString element = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh") ++phonetic;
        if (xml.isEndElement() && xml.name() == u"rPh") --phonetic;
        if (xml.isStartElement() && xml.name() == u"t" && phonetic == 0) text += xml.readElementText();
        if (xml.isEndElement() && xml.name() == element) break;
    }
    return text;
}

// The workbook's table of shared strings, which a cell of type "s" indexes; none when it has no table.
std::vector<QString> sharedStrings(const QByteArray& xml) {
    std::vector<QString> strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") strings.push_back(textOf(reader));
    }
    return strings;
}

// For each cell format of the workbook (the s attribute of a cell indexes them), whether it shows its
// number as a percentage.
std::vector<bool> percentFormats(const QByteArray& xml) {
    std::map<int, QString> codes;
    std::vector<int> formatIds;
    QXmlStreamReader reader(xml);
    bool inCellFormats = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"numFmt") {
            codes[reader.attributes().value("numFmtId").toInt()] = reader.attributes().value("formatCode").toString();
        } else if (reader.isStartElement() && reader.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (reader.isEndElement() && reader.name() == u"cellXfs") {
            inCellFormats = false;
        } else if (inCellFormats && reader.isStartElement() && reader.name() == u"xf") {
            formatIds.push_back(reader.attributes().value("numFmtId").toInt());
        }
    }
    std::vector<bool> percent;
    for (int id : formatIds) percent.push_back(id == 9 || id == 10 || codes[id].contains('%'));
    return percent;
}

struct Cell {
    enum class Kind { text, number, other } kind = Kind::other;
    QString text;
    double number = 0;
    bool percent = false;
};

// "C12" -> {12, 2}: the cell's row (from 1) and column (from 0).
std::pair<int, int> cellPlace(QStringView reference) {
    int column = 0, i = 0;
    while (i < reference.size() && reference[i].isLetter()) column = column * 26 + (reference[i++].unicode() - 'A' + 1);
    return {reference.mid(i).toInt(), column - 1};
}

// Every cell of the first sheet by row and column; an error text when the sheet cannot be read.
std::map<std::pair<int, int>, Cell> sheetCells(const QByteArray& sheet, const std::vector<QString>& shared,
                                               const std::vector<bool>& percent, std::string& error) {
    std::map<std::pair<int, int>, Cell> cells;
    QXmlStreamReader reader(sheet);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != u"c") continue;
        const QString reference = reader.attributes().value("r").toString();
        const QString type = reader.attributes().value("t").toString();
        const int style = reader.attributes().value("s").toInt();
        Cell cell;
        cell.percent = style >= 0 && style < static_cast<int>(percent.size()) && percent[static_cast<size_t>(style)];
        QString value;
        bool inlineText = false, formula = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == u"c") break;
            if (!reader.isStartElement()) continue;
            if (reader.name() == u"v") value = reader.readElementText();
            if (reader.name() == u"f") formula = true;
            if (reader.name() == u"is") {
                value = textOf(reader);
                inlineText = true;
            }
        }
        if (formula) {
            cell.kind = Cell::Kind::other;
        } else if (type == u"inlineStr" && inlineText) {
            cell.kind = Cell::Kind::text;
            cell.text = value;
        } else if (type == u"str") {
            cell.kind = Cell::Kind::text;
            cell.text = value;
        } else if (type == u"s") {
            const int index = value.toInt();
            if (index < 0 || index >= static_cast<int>(shared.size())) {
                error = "cell " + reference.toStdString() + " names no shared string";
                return {};
            }
            cell.kind = Cell::Kind::text;
            cell.text = shared[static_cast<size_t>(index)];
        } else if (type.isEmpty() || type == u"n") {
            bool ok = false;
            cell.number = value.toDouble(&ok);
            cell.kind = ok ? Cell::Kind::number : Cell::Kind::other;
        }
        if (!cells.emplace(cellPlace(reference), cell).second) {
            error = "cell " + reference.toStdString() + " twice";
            return {};
        }
    }
    if (reader.hasError()) error = "the sheet is no XML: " + reader.errorString().toStdString();
    return cells;
}

// 0 -> "A", 25 -> "Z", 26 -> "AA".
std::string columnName(int column) {
    std::string name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (c - 1) % 26));
    return name;
}

std::string describe(const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::text:
            return "the text \"" + cell.text.toStdString() + "\"";
        case Cell::Kind::number:
            return "the number " + QString::number(cell.number, 'g', 17).toStdString() +
                   (cell.percent ? " as a percentage" : "");
        case Cell::Kind::other:
            break;
    }
    return "no plain value";
}

// The value a sheet should hold for `decimal` (digits with an optional point): the double nearest to
// it, or to its hundredth for a percentage.
double numberOf(const std::string& digits, int powerOfTen) {
    return std::strtod((digits + "e" + std::to_string(powerOfTen)).c_str(), nullptr);
}

// The workbook's first sheet against the rows: the titles in row 1, each row below it, every cell of
// its kind and value, and nothing else. "" when all is well, else what is wrong.
std::string sheetProblem(const std::map<std::pair<int, int>, Cell>& cells, const std::vector<Expected>& rows) {
    std::map<std::pair<int, int>, Cell> expected;
    for (int c = 0; c < kColumns; ++c) expected[{1, c}] = {Cell::Kind::text, QString::fromUtf8(kTitles[c]), 0, false};
    for (size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) + 2;
        const sim::BidRecord& record = rows[r].record;
        const auto number = [](double value, bool percent = false) {
            return Cell{Cell::Kind::number, {}, value, percent};
        };
        expected[{row, 0}] = number(static_cast<double>(r + 1));
        expected[{row, 1}] = {Cell::Kind::text, QString::fromStdString(record.word), 0, false};
        expected[{row, 2}] = number(numberOf(record.impression, 0));
        expected[{row, 3}] = number(numberOf(record.click, 0));
        expected[{row, 4}] = number(numberOf(record.ctr, -4), true);  // hundredths of a percent
        expected[{row, 5}] = number(numberOf(record.cvr, -4), true);
        expected[{row, 6}] = number(numberOf(record.avgPrice, -2));  // fen
        expected[{row, 7}] = number(numberOf(record.competition, 0));
    }
    for (const auto& [place, want] : expected) {
        const std::string name = columnName(place.second) + std::to_string(place.first);
        const auto found = cells.find(place);
        if (found == cells.end()) return "cell " + name + " is missing, expected " + describe(want);
        const Cell& got = found->second;
        const bool same = got.kind == want.kind &&
                          (want.kind == Cell::Kind::text ? got.text == want.text
                                                         : got.number == want.number && got.percent == want.percent);
        if (!same) return "cell " + name + " holds " + describe(got) + ", expected " + describe(want);
    }
    for (const auto& [place, cell] : cells) {
        if (!expected.count(place)) {
            return "cell " + columnName(place.second) + std::to_string(place.first) + " holds " + describe(cell) +
                   ", expected none";
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s runStart records deleteWord xls xlsx keyword...\n", argv[0]);
        return 2;
    }
    const std::time_t runStart = static_cast<std::time_t>(std::atoll(argv[1]));
    const int records = std::atoi(argv[2]);
    const std::string deleteWord = argv[3];
    const char* const xlsName = argv[4];
    const char* const xlsxName = argv[5];
    const std::vector<std::string> keywords(argv + 6, argv + argc);

    std::vector<std::string> dates = {reportDateAt(runStart)};
    if (const std::string now = reportDateAt(std::time(nullptr)); now != dates[0]) dates.push_back(now);

    // The date whose rows the .xls file holds, of those the run may have asked for.
    const std::string xls = readFile(xlsName);
    std::vector<Expected> rows;
    std::string date, difference;
    for (const std::string& d : dates) {
        rows = sortedByImpressionsTopDeleted(expectedRows(keywords, deleteWord, d, records));
        const std::optional<std::string> text = expectedXls(rows);
        if (!text) {
            std::fprintf(stderr, "the expected rows have a character that code page 936 lacks\n");
            return 1;
        }
        difference = firstDifference(xls, *text);
        if (difference.empty()) {
            date = d;
            break;
        }
        std::fprintf(stderr, "%s, report date %s: %s\n", xlsName, d.c_str(), difference.c_str());
    }
    if (date.empty()) {
        std::fprintf(stderr, "%s: %zu bytes, not the %zu rows served\n", xlsName, xls.size(), rows.size());
        return 1;
    }

    // The workbook: a zip whose first sheet holds the header and every row.
    if (readFile(xlsxName).rfind("PK\x03\x04", 0) != 0) {
        std::fprintf(stderr, "%s is no workbook\n", xlsxName);
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QString workbook = QString::fromLocal8Bit(xlsxName);
    const QByteArray sheet = member(workbook, "xl/worksheets/sheet1.xml");
    if (sheet.isEmpty()) {
        std::fprintf(stderr, "%s has no first sheet\n", xlsxName);
        return 1;
    }
    std::string error;
    const auto cells = sheetCells(sheet, sharedStrings(member(workbook, "xl/sharedStrings.xml")),
                                  percentFormats(member(workbook, "xl/styles.xml")), error);
    if (error.empty()) error = sheetProblem(cells, rows);
    if (!error.empty()) {
        std::fprintf(stderr, "%s, report date %s: %s\n", xlsxName, date.c_str(), error.c_str());
        return 1;
    }
    std::printf("exported %zu rows of the report date %s, both files as served\n", rows.size(), date.c_str());
    return 0;
}
