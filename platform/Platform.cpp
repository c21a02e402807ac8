#include "platform/Platform.h"

#include "platform/LinuxPlatform.h"

namespace {

std::unique_ptr<Platform>& current()
{
    static std::unique_ptr<Platform> instance = std::make_unique<LinuxPlatform>();
    return instance;
}

}

Platform& platform()
{
    return *current();
}

std::unique_ptr<Platform> setPlatform(std::unique_ptr<Platform> replacement)
{
    std::unique_ptr<Platform> previous = std::move(current());
    current() = std::move(replacement);
    return previous;
}
