#include "core/merge/fields.h"
#include "core/merge/table.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace pomelda;

namespace {

MergeTable staff()
{
    TableRead r = parseTable("氏名,部署,住所,{x}\r\n"
                             "山田 太郎,営業部,\"東京都\r\n千代田区\",括弧\r\n"
                             "佐藤 花子\r\n");
    EXPECT_TRUE(r.ok()) << r.error;
    return r.table;
}

}  // namespace

TEST(MergeFields, FillsEachFieldWithTheRowsValue)
{
    const MergeTable t = staff();
    struct Case {
        const char* text;
        const char* first;   // row 0
        const char* second;  // row 1, a short row
    } cases[] = {
        {"{氏名}", "山田 太郎", "佐藤 花子"},
        {"｛氏名｝様", "山田 太郎様", "佐藤 花子様"},
        {"{部署}　{氏名}", "営業部　山田 太郎", "　佐藤 花子"},
        {"{住所}", "東京都 千代田区", ""},  // a line break of a value becomes a space
        {"{{氏名}}", "{氏名}", "{氏名}"},   // doubled braces are single ones
        {"｛｛氏名｝｝", "｛氏名｝", "｛氏名｝"},
        {"{{{氏名}}}", "{山田 太郎}", "{佐藤 花子}"},
        {"{{", "{", "{"},
        {"}}", "}", "}"},
        // Braces that open or close no field print as they stand.
        {"{氏名", "{氏名", "{氏名"},
        {"a{b", "a{b", "a{b"},
        {"}", "}", "}"},
        {"{}", "{}", "{}"},
        {"｛｝", "｛｝", "｛｝"},
        {"{ {氏名}", "{ 山田 太郎", "{ 佐藤 花子"},
        {"{氏名｝", "{氏名｝", "{氏名｝"},  // each kind closes only its own
        {"｛氏名}", "｛氏名}", "｛氏名}"},
        {"{部署}}", "営業部}", "}"},
        {"{{x}}", "{x}", "{x}"},
        // A field the table lacks stays as written (the print refuses it beforehand).
        {"{役職}: {氏名}", "{役職}: 山田 太郎", "{役職}: 佐藤 花子"},
        {"TEL 03-1234-5678", "TEL 03-1234-5678", "TEL 03-1234-5678"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const FieldText text(c.text);
        EXPECT_EQ(text.forRow(t, 0), c.first) << c.text;
        EXPECT_EQ(text.forRow(t, 1), c.second) << c.text;
        EXPECT_EQ(mergeFields(c.text, t, 0), c.first) << c.text;
    }
}

TEST(MergeFields, ListsTheNamesATextUses)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(fieldNames("{氏名}と{部署}と{氏名}と｛役職｝"), (Names{"氏名", "部署", "役職"}));
    EXPECT_EQ(fieldNames("{ 氏名 }{部署 名}"), (Names{" 氏名 ", "部署 名"}));
    for (const char* none : {"", "名刺", "{{氏名}}", "{氏名", "{}", "｛氏名}", "}{"}) {
        EXPECT_EQ(fieldNames(none), Names{}) << none;
        EXPECT_FALSE(FieldText(none).hasFields()) << none;
    }
    EXPECT_TRUE(FieldText("TEL {電話}").hasFields());
}

TEST(MergeFields, AFieldTheTableDoesNotNameIsRefusedByName)
{
    const MergeTable t = staff();
    EXPECT_EQ(missingColumnsMessage({"氏名", "部署"}, t), "");
    EXPECT_EQ(missingColumnsMessage({}, t), "");
    EXPECT_EQ(missingColumnsMessage(fieldNames("{氏名}（{役職}）"), t),
              "「役職」という列が差し込みファイルにありません");
    EXPECT_EQ(missingColumnsMessage({"役職", "氏名", "電話", "役職"}, t),
              "「役職」「電話」という列が差し込みファイルにありません");
    // A column named with braces is still a column.
    EXPECT_EQ(missingColumnsMessage(fieldNames("{{x}}"), t), "");
}
