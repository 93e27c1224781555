/*
 * Supplies the fallback desktop, one shared object built on first use, whose No makes
 * encodeForSave decline a replacement.
 */
#include "core/base/platform.h"

namespace pomelda {
namespace {

class SilentPlatform final : public Platform {
public:
    void msgBox(const std::string&) override {}
    bool askYesNo(const std::string&) override { return false; }
    void endProgram() override {}
};

}  // namespace

Platform& Platform::silent()
{
    static SilentPlatform instance;
    return instance;
}

}  // namespace pomelda
