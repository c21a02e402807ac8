// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include <QString>
#include <stdexcept>

// Errors raised by the platform layer. They carry the system's message texts and
// end the handler they occur in; the application's error report shows them. A text of
// ours that is shown translated also carries its English form, for standard error.
class SolvaneError : public std::runtime_error {
public:
    explicit SolvaneError(const QString& message, const QString& englishMessage = QString())
        : std::runtime_error((englishMessage.isEmpty() ? message : englishMessage).toStdString())
        , m_message(message)
        , m_englishMessage(englishMessage.isEmpty() ? message : englishMessage)
    {
    }
    QString message() const { return m_message; }
    QString englishMessage() const { return m_englishMessage; }

private:
    QString m_message;
    QString m_englishMessage;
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
