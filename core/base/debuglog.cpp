#include "core/base/debuglog.h"

#include "core/base/sjis.h"

#include <cstdio>

namespace pomelda {

void DebugLog::start(const std::string& path)
{
    on_ = true;
    path_ = path;
    if (FILE* f = std::fopen(path_.c_str(), "wb")) {
        std::fclose(f);
    }
    put("DBG0");
}

void DebugLog::put(std::string_view text) const
{
    if (!on_) {
        return;
    }
    std::string line = "\"";
    utf8ToCp932(text, line);
    line += "\"\r\n";
    if (FILE* f = std::fopen(path_.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}

}  // namespace pomelda
