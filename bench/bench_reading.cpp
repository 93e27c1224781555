// Reads a layout file of the largest size the program accepts (MaxTextFileBytes) with ReadXX
// and shows the time, the peak memory of the process and the ratio of that peak to the file's
// size. The file holds real content: the lines of string, picture and line items numbered
// 1 to 32,767, over and over, about 25 bytes a line, so that the reader meets millions of
// lines.
//
// What we hold the reader to: a peak of at most twice the file's size, since the file's bytes
// are read whole and each line is decoded alone. Exits 1 when that goal is missed.
//
// Usage: bench_reading [folder]   (default: a temporary folder, removed afterwards; the file
//        takes MaxTextFileBytes of disk space while the benchmark runs)

#include "core/base/sjis.h"
#include "core/base/textfile.h"
#include "core/layout/layout_file.h"
#include "core/layout/model.h"
#include "support/fake_platform.h"
#include "support/test_folder.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using pomelda::test::FakePlatform;
using pomelda::test::TestFolder;

// The Shift_JIS lines of item n: a few fields of each kind, as a saved layout holds them.
std::string itemLines(int n)
{
    const std::string k = std::to_string(n);
    std::string utf8;
    for (const char* l : {"上余白=12.5", "左余白=8.25", "文字サイズ=10", "太字=OFF", "内容=山田 花子", "色=0"}) {
        utf8 += "文字列" + k + l + "\r\n";
    }
    for (const char* l : {"上余白=300", "左余白=450", "ファイル名=logo.bmp"}) {
        utf8 += "画像" + k + l + "\r\n";
    }
    for (const char* l : {"X1=120", "Y1=2400", "太さ=1"}) {
        utf8 += "直線" + k + l + "\r\n";
    }
    std::string sjis;
    pomelda::utf8ToCp932(utf8, sjis);
    return sjis;
}

// Writes a file of exactly `size` bytes of item lines, a chunk at a time so that building it
// does not raise the peak that the read is measured by. Returns the number of lines.
long long writeLayout(const std::string& path, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return -1;
    }
    const std::string head = "ラベル幅=91\r\nラベル高さ=55\r\n";
    std::string sjisHead;
    pomelda::utf8ToCp932(head, sjisHead);
    std::string chunk = sjisHead;
    size_t written = 0;
    long long lines = 2;
    int n = 0;
    while (written < size) {
        while (chunk.size() < (size_t{1} << 20)) {
            n = n % 32767 + 1;
            chunk += itemLines(n);
            lines += 12;
        }
        if (written + chunk.size() > size) {
            // The last line is cut to fit; at worst it is one malformed line among millions.
            chunk.resize(size - written);
        }
        if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
            ::close(fd);
            return -1;
        }
        written += chunk.size();
        chunk.clear();
    }
    ::close(fd);
    return lines;
}

long peakKiB()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv)
{
    TestFolder tmp;
    const std::string folder = argc > 1 ? argv[1] : tmp.path();
    if (folder.empty()) {
        std::fprintf(stderr, "bench_reading: cannot make a temporary folder\n");
        return 2;
    }
    const size_t size = pomelda::MaxTextFileBytes;
    const long long lines = writeLayout(folder + "/limit.qrn", size);
    if (lines < 0) {
        std::fprintf(stderr, "bench_reading: cannot write %zu bytes into %s\n", size, folder.c_str());
        return 2;
    }
    const long before = peakKiB();

    FakePlatform ui;
    pomelda::State st;
    st.ui = &ui;
    st.folder = folder;
    st.XNameQrn = "limit";
    const auto t0 = std::chrono::steady_clock::now();
    const bool read = pomelda::ReadXX(st);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long peak = peakKiB();
    std::remove((folder + "/limit.qrn").c_str());

    // The counts are those of the last lines read; every item number has been met many times.
    if (!read || !ui.messages.empty() || st.DataStr.size() < 32767 || st.DataPic.size() < 32767 ||
        st.DataLin.size() < 32767 || st.DataStr[32766].Caption != "山田 花子" || st.DataPic[0].Name != "logo.bmp") {
        std::fprintf(stderr, "bench_reading: the file did not read back as written\n");
        for (const auto& m : ui.messages) {
            std::fprintf(stderr, "  message: %s\n", m.c_str());
        }
        return 2;
    }
    const double fileMiB = static_cast<double>(size) / (1 << 20);
    const double ratio = static_cast<double>(peak) * 1024 / static_cast<double>(size);
    std::printf("file: %.0f MiB, %lld lines\n", fileMiB, lines);
    std::printf("ReadXX: %.0f ms (%.0f MiB/s)\n", ms, fileMiB / (ms / 1000));
    std::printf("peak memory: %.1f MiB (%.1f MiB before the read)\n", peak / 1024.0, before / 1024.0);
    std::printf("peak / file size: %.2f\n", ratio);
    const bool small = ratio <= 2.0;
    std::printf("goal: peak at most twice the file: %s\n", small ? "met" : "MISSED");
    return small ? 0 : 1;
}
