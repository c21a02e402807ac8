// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <stdexcept>

// Errors raised by the platform layer. They carry the system's message texts and
// end the handler they occur in; the application's error report shows them.
class SolvaneError : public std::runtime_error {
public:
    explicit SolvaneError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a whole number or not a colour name.
class ConvertError : public SolvaneError {
public:
    using SolvaneError::SolvaneError;
};

// A settings store read or write that failed.
class StoreError : public SolvaneError {
public:
    using SolvaneError::SolvaneError;
};
