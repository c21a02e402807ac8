// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/Platform.h"

namespace {

// The platform behind platform(): the real one, until a test replaces it.
std::unique_ptr<Platform>& current()
{
    static std::unique_ptr<Platform> instance = makeNativePlatform();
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
