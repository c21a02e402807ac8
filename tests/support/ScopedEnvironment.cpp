// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "ScopedEnvironment.h"

#include <QtGlobal>

// Saves the old value before setting the new one, and the destructor restores it through the same
// set(); no saved value means the variable was unset and is removed.
ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<QByteArray>& value)
    : m_name(name)
    , m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
{
    set(value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    set(m_previous);
}

void ScopedEnvironment::set(const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(m_name, *value);
    else
        qunsetenv(m_name);
}
