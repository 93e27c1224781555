#include "core/base/sjis.h"
#include "core/merge/table.h"
#include "support/test_folder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace pomelda;
using pomelda::test::TestFolder;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row of the table, each padded to the columns as value() gives them.
Rows rowsOf(const MergeTable& t)
{
    Rows rows;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        std::vector<std::string> row;
        for (size_t c = 0; c < t.columnCount(); ++c) {
            row.emplace_back(t.value(r, c));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string sjis(std::string_view utf8)
{
    std::string out;
    EXPECT_TRUE(utf8ToCp932(utf8, out)) << utf8;
    return out;
}

MergeTable read(std::string_view bytes)
{
    TableRead r = parseTable(bytes);
    EXPECT_TRUE(r.ok()) << r.error;
    return r.table;
}

// A table of two rows with what quotes may hold: the separator, a doubled quote, and line
// breaks of all three kinds; a quote inside an unquoted field, and text after a closing quote.
const std::string Quoted = "氏名,住所,メモ\r\n"
                           "\"山田, 太郎\",\"東京都\r\n千代田区\",\"彼は\"\"部長\"\"です\"\r\n"
                           "佐藤,\"大阪\n北区\rX\",ab\"c\r\n"
                           "鈴木,\"\"\"\",\"あ\"い\n";
const Rows QuotedRows = {{"山田, 太郎", "東京都\r\n千代田区", "彼は\"部長\"です"},
                         {"佐藤", "大阪\n北区\rX", "ab\"c"},
                         {"鈴木", "\"", "あい"}};

}  // namespace

TEST(MergeTable, QuotedFieldsHoldSeparatorsQuotesAndLineBreaks)
{
    const MergeTable t = read(Quoted);
    EXPECT_EQ(t.columnNames(), (std::vector<std::string>{"氏名", "住所", "メモ"}));
    EXPECT_EQ(rowsOf(t), QuotedRows);
    EXPECT_EQ(t.encoding, TableEncoding::Utf8);
    EXPECT_EQ(t.separator, ',');
    // The lines of the file each row starts on, the breaks inside quotes counted.
    EXPECT_EQ(t.lineOf(0), 2u);
    EXPECT_EQ(t.lineOf(1), 4u);
    EXPECT_EQ(t.lineOf(2), 7u);
    EXPECT_EQ(t.columnOf("住所"), std::optional<size_t>(1));
    EXPECT_EQ(t.columnOf("部署"), std::nullopt);
}

TEST(MergeTable, ReadsUtf8WithOrWithoutABomAndShiftJisAlike)
{
    // ㈱, ～, 髙 and the backslash are where code page 932 differs from plain Shift_JIS.
    const std::string utf8 = "氏名,会社,記号\r\n髙橋,㈱ポメルダ,～\\\r\nｶﾅ,\"改行\r\nあり\",\r\n";
    const Rows rows = {{"髙橋", "㈱ポメルダ", "～\\"}, {"ｶﾅ", "改行\r\nあり", ""}};
    struct Case {
        const char* what;
        std::string bytes;
        TableEncoding encoding;
    } cases[] = {
        {"UTF-8", utf8, TableEncoding::Utf8},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF" + utf8, TableEncoding::Utf8},
        {"Shift_JIS", sjis(utf8), TableEncoding::ShiftJis},
    };
    for (const Case& c : cases) {
        const MergeTable t = read(c.bytes);
        EXPECT_EQ(t.columnNames(), (std::vector<std::string>{"氏名", "会社", "記号"})) << c.what;
        EXPECT_EQ(rowsOf(t), rows) << c.what;
        EXPECT_EQ(t.encoding, c.encoding) << c.what;
    }
    // A table in plain ASCII reads the same either way, and is taken as UTF-8.
    EXPECT_EQ(read("a,b\r\n1,2\r\n").encoding, TableEncoding::Utf8);
}

TEST(MergeTable, TabsSeparateWhenTheNamesHoldMoreTabsThanCommas)
{
    const MergeTable tabs = read("\r\n\n氏名\t住所\t電話\n山田\t東京都千代田区1-2, 3階\t03-1234\n");
    EXPECT_EQ(tabs.separator, '\t');
    EXPECT_EQ(rowsOf(tabs), (Rows{{"山田", "東京都千代田区1-2, 3階", "03-1234"}}));
    // Separators inside quotes are not counted: two commas outside them win over three tabs.
    const MergeTable commas = read("\"a\tb\t\tc\",d,e\n1,2,3\n");
    EXPECT_EQ(commas.separator, ',');
    EXPECT_EQ(commas.columnNames(), (std::vector<std::string>{"a\tb\t\tc", "d", "e"}));
}

TEST(MergeTable, ShortRowsAreFilledAndEmptyFieldsPastTheColumnsDropped)
{
    const MergeTable t = read("氏名,部署,役職\n山田\n佐藤,営業部\n\n\r\n鈴木,総務部,課長,,\n,,\n");
    EXPECT_EQ(rowsOf(t), (Rows{{"山田", "", ""}, {"佐藤", "営業部", ""}, {"鈴木", "総務部", "課長"}, {"", "", ""}}));
    // Empty lines hold no row; a line of separators is a row of empty values.
    EXPECT_EQ(t.lineOf(2), 6u);
    EXPECT_EQ(t.lineOf(3), 7u);
    // Names only: a table without rows.
    EXPECT_EQ(read("\r\n氏名,部署\r\n\r\n").rowCount(), 0u);
    // Columns without a name are kept, to be reached by their number; no field can name them.
    const MergeTable unnamed = read(",氏名,\n1,2,3\n");
    EXPECT_EQ(unnamed.columnCount(), 3u);
    EXPECT_EQ(unnamed.value(0, 2), "3");
    EXPECT_EQ(unnamed.columnOf(""), std::nullopt);
}

TEST(MergeTable, ABadTableEndsInOneMessageNamingItsLine)
{
    std::string manyColumns = "c0";
    for (int i = 1; i < 100000; ++i) {
        manyColumns += ",c" + std::to_string(i);
    }
    std::string thousand = "c0";
    for (int i = 1; i < 1000; ++i) {
        thousand += ",c" + std::to_string(i);
    }
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"", "差し込みファイルに列の名前の行がありません。"},
        {"\xEF\xBB\xBF\r\n\n", "差し込みファイルに列の名前の行がありません。"},
        {"氏名,メモ\n山田,\"閉じない\n佐藤,x\n", "差し込みファイルの2行目の「\"」に、閉じる「\"」がありません。"},
        {"\"氏名\n", "差し込みファイルの1行目の「\"」に、閉じる「\"」がありません。"},
        {"氏名,メモ\n山田,\"二行\n目\"\n佐藤,\"x\"\"\n",
         "差し込みファイルの4行目の「\"」に、閉じる「\"」がありません。"},
        // UTF-8 up to a byte that is no text in either: the line of that byte.
        {"氏名\n山田\n\xFF\xFE\n", "差し込みファイルの3行目に、UTF-8 でも Shift_JIS でもない文字があります。"},
        // Shift_JIS up to such a byte: its line, although UTF-8 failed on line 1.
        {sjis("氏名\n山田\n") + "\x80\n", "差し込みファイルの3行目に、UTF-8 でも Shift_JIS でもない文字があります。"},
        // A BOM says UTF-8: Shift_JIS bytes after it are not taken.
        {"\xEF\xBB\xBF氏名\n" + sjis("山田\n"),
         "差し込みファイルの2行目に、UTF-8 でも Shift_JIS でもない文字があります。"},
        {std::string("氏名\n山\0田\n", 15), "差し込みファイルの2行目に、UTF-8 でも Shift_JIS でもない文字があります。"},
        {std::string("\xFF\xFE"
                     "a\0,\0b\0",
                     8),
         "差し込みファイルの1行目に、UTF-8 でも Shift_JIS でもない文字があります。"},
        {"\n氏名,部署,氏名\n", "差し込みファイルの2行目で、列の名前「氏名」が1列目と3列目の両方にあります。"},
        {std::string(MaxTableBytes + 1, 'a'), "差し込みファイルが大きすぎます（16 MB まで）。"},
        {manyColumns + "\n1\n", "差し込みファイルの1行目の列が多すぎます（1000列まで）。"},
        {thousand + ",x\n", "差し込みファイルの1行目の列が多すぎます（1000列まで）。"},
        {"氏名,部署,役職\n山田,営業部,部長\n佐藤,東京都千代田区1-2, 3階,課長\n",
         "差し込みファイルの3行目の4列目に値がありますが、列の名前は3列しかありません。"},
        {"氏名\n\"a\n\",,\"\n\n\"\n", "差し込みファイルの3行目の3列目に値がありますが、列の名前は1列しかありません。"},
    };
    for (const Case& c : cases) {
        const TableRead r = parseTable(c.bytes);
        EXPECT_EQ(r.error, c.message) << c.bytes.substr(0, 60);
        EXPECT_EQ(r.table.columnCount(), 0u);
        EXPECT_EQ(r.table.rowCount(), 0u);
    }
    // A thousand columns are taken, and so is a row of a hundred thousand empty fields.
    const MergeTable t = read(thousand + "\n1" + std::string(100000, ',') + "\n");
    EXPECT_EQ(t.columnCount(), 1000u);
    EXPECT_EQ(t.value(0, 0), "1");
    EXPECT_EQ(t.value(0, 999), "");
}

TEST(MergeTable, OpensOnlyARegularFileAndFollowsNoLinkOutOfTheLayoutsFolder)
{
    TestFolder layouts;
    TestFolder elsewhere;
    const std::string table = "氏名\n山田\n";
    layouts.writeBytes("staff.csv", table);
    elsewhere.writeBytes("staff.csv", table);
    std::filesystem::create_directory(layouts.file("tables"));
    layouts.writeBytes("tables/inner.csv", table);
    std::filesystem::create_symlink(layouts.file("tables/inner.csv"), layouts.file("in.csv"));
    std::filesystem::create_symlink("staff.csv", layouts.file("relative-in.csv"));
    std::filesystem::create_symlink(elsewhere.file("staff.csv"), layouts.file("out.csv"));
    std::filesystem::create_symlink(layouts.file("staff.csv"), elsewhere.file("back-in.csv"));
    std::filesystem::create_symlink(elsewhere.file("staff.csv"), elsewhere.file("out-too.csv"));
    std::filesystem::create_symlink(layouts.file("gone.csv"), layouts.file("dangling.csv"));
    std::filesystem::create_symlink(layouts.file("tables"), layouts.file("folder-link.csv"));
    ASSERT_EQ(::mkfifo(layouts.file("fifo.csv").c_str(), 0600), 0);
    // Larger than the bound, without taking the disk: a file with a hole.
    layouts.writeBytes("large.csv", "a\n");
    ASSERT_EQ(::truncate(layouts.file("large.csv").c_str(), 100 << 20), 0);
    layouts.writeBytes("bound.csv", "a\n" + std::string(MaxTableBytes - 2, 'x'));
    layouts.writeBytes("past-bound.csv", "a\n" + std::string(MaxTableBytes - 1, 'x'));

    for (const std::string& ok : {layouts.file("staff.csv"), elsewhere.file("staff.csv"), layouts.file("in.csv"),
                                  layouts.file("relative-in.csv"), elsewhere.file("back-in.csv")}) {
        const TableRead r = openTable(ok, layouts.path());
        EXPECT_TRUE(r.ok()) << ok << ": " << r.error;
        EXPECT_EQ(r.table.rowCount(), 1u) << ok;
    }
    EXPECT_TRUE(openTable(layouts.file("bound.csv"), layouts.path()).ok());

    const auto path = [&](const char* name) { return layouts.file(name); };
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {path("fifo.csv"), path("fifo.csv") + " はふつうのファイルではないので、差し込みファイルに使えません。"},
        {"/dev/zero", "/dev/zero はふつうのファイルではないので、差し込みファイルに使えません。"},
        {path("tables"), path("tables") + " はふつうのファイルではないので、差し込みファイルに使えません。"},
        {path("folder-link.csv"),
         path("folder-link.csv") + " はふつうのファイルではないので、差し込みファイルに使えません。"},
        {path("out.csv"),
         path("out.csv") + " はレイアウトのフォルダの外を指すリンクなので、差し込みファイルに使えません。"},
        {elsewhere.file("out-too.csv"),
         elsewhere.file("out-too.csv") +
             " はレイアウトのフォルダの外を指すリンクなので、差し込みファイルに使えません。"},
        {path("dangling.csv"), "差し込みファイル " + path("dangling.csv") + " がありません。"},
        {path("none.csv"), "差し込みファイル " + path("none.csv") + " がありません。"},
        {path("large.csv"), "差し込みファイル " + path("large.csv") + " が大きすぎます（16 MB まで）。"},
        {path("past-bound.csv"), "差し込みファイル " + path("past-bound.csv") + " が大きすぎます（16 MB まで）。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openTable(c.path, layouts.path()).error, c.message);
    }
}

TEST(MergeTable, AFileThatMayNotBeReadIsToldSo)
{
    TestFolder layouts;
    layouts.writeBytes("locked.csv", "氏名\n山田\n");
    ::chmod(layouts.file("locked.csv").c_str(), 0);
    if (::access(layouts.file("locked.csv").c_str(), R_OK) == 0) {
        GTEST_SKIP() << "the permission bits do not bind this user (root)";
    }
    EXPECT_EQ(openTable(layouts.file("locked.csv"), layouts.path()).error,
              "差し込みファイル " + layouts.file("locked.csv") + " を読めません。");
}

TEST(MergeTable, TheGuidesSampleTableReads)
{
    const std::string sample =
        (std::filesystem::path(__FILE__).parent_path() / "../../../docs/sample-staff.csv").string();
    if (::access(sample.c_str(), R_OK) != 0) {
        GTEST_SKIP() << "the source folder is out of this user's reach";
    }
    const TableRead r = openTable(sample, "/nonexistent");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.table.columnNames(),
              (std::vector<std::string>{"氏名", "ふりがな", "部署", "役職", "電話", "メール", "社員番号"}));
    ASSERT_EQ(r.table.rowCount(), 12u);
    EXPECT_EQ(r.table.value(2, 2), "営業部, 第一課");
    EXPECT_EQ(r.table.value(11, 0), "山本 結衣");
}
