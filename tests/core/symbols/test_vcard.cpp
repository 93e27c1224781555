// The vCard 3.0 a QR code carries, written out whole.

#include "core/symbols/vcard.h"

#include <gtest/gtest.h>

using namespace pomelda;

TEST(VCard, ACardsContact)
{
    EXPECT_EQ(vCard({"山田 太郎", "株式会社ポメルダ", "03-1234-5678", "taro@example.jp"}),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "N:山田;太郎;;;\r\n"
              "FN:山田 太郎\r\n"
              "ORG:株式会社ポメルダ\r\n"
              "TEL;TYPE=WORK,VOICE:03-1234-5678\r\n"
              "EMAIL;TYPE=INTERNET:taro@example.jp\r\n"
              "END:VCARD\r\n");
}

TEST(VCard, EscapesAndEmptyFields)
{
    // A full-width space divides the name too; commas, semicolons and backslashes are escaped
    // and line breaks of every kind become \n; the empty phone and mail are left out.
    EXPECT_EQ(vCard({"鈴木　花子", "営業部, 第1課; C:\\共有\r\n東京\r大阪\n名古屋", "", ""}),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "N:鈴木;花子;;;\r\n"
              "FN:鈴木　花子\r\n"
              "ORG:営業部\\, 第1課\\; C:\\\\共有\\n東京\\n大阪\\n名古屋\r\n"
              "END:VCARD\r\n");
    // A name without a space is the family name; the given name may hold more spaces.
    EXPECT_EQ(vCard({"ポメルダ", "", "", "a;b@example.jp"}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:ポメルダ;;;;\r\nFN:ポメルダ\r\nEMAIL;TYPE=INTERNET:a\\;b@example.jp\r\n"
              "END:VCARD\r\n");
    EXPECT_EQ(vCard({"Doe, John Paul", "", "", ""}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe\\,;John Paul;;;\r\nFN:Doe\\, John Paul\r\nEND:VCARD\r\n");
    EXPECT_EQ(vCard({}), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n");
}
