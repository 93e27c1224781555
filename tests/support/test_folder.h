#pragma once
// A fresh temporary folder per test, with helpers to write Shift_JIS fixtures from readable
// UTF-8 text and to read files back.

#include "core/base/sjis.h"
#include "core/base/textfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace pomelda::test {

class TestFolder {
public:
    TestFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pomelda-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Writes raw bytes.
    void writeBytes(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    // Writes UTF-8 lines as a Shift_JIS file with CR LF line ends.
    void writeSjis(const std::string& name, std::initializer_list<std::string> lines) const
    {
        writeBytes(name, sjisLines(std::vector<std::string>(lines)));
    }
    void writeSjis(const std::string& name, const std::vector<std::string>& lines) const
    {
        writeBytes(name, sjisLines(lines));
    }
    std::string readBytes(const std::string& name) const
    {
        std::string b;
        readFileBytes(file(name), b);
        return b;
    }
    // The file's lines decoded to UTF-8.
    std::vector<std::string> readSjis(const std::string& name) const
    {
        std::vector<std::string> lines;
        readTextLines(file(name), lines);
        return lines;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

    static std::string sjisLines(const std::vector<std::string>& lines)
    {
        std::string out;
        for (const auto& l : lines) {
            utf8ToCp932(l, out);
            out += "\r\n";
        }
        return out;
    }

private:
    std::string path_;
};

}  // namespace pomelda::test
