// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <optional>
#include <QByteArray>

// Sets (or, with no value, removes) an environment variable for the lifetime of the
// object and gives back what was there before. The one way tests change the environment.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<QByteArray>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Changes the value again; the destructor still restores the one from before the object.
    void set(const std::optional<QByteArray>& value);

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};
