// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#pragma once

#include "platform/Application.h"
#include "platform/store/RegIniFile.h"

#include <QLatin1String>
#include <QString>
#include <utility>

// The one settings store of the application, created and freed by the clock window.
extern TRegIniFile* Settings;

// Every section and key of the store, one row per stored value, with each reader's default.
namespace SettingsTable {

inline constexpr QLatin1String StoreName { "quorvel.ini" };

// Who reads the store. Each reader has its own default for a key.
enum class Reader {
    // The clock window: its start-up, and the appearance it applies (then and after
    // every close of the Options dialog).
    ClockWindow,
    // The tick's launch of the program.
    Launch,
    // The Options dialog's load at its creation.
    Dialog,
};
using enum Reader;

// A reader's default: a fixed text, the default skin directory, the system's first
// drive root ("c:\" on Windows, "/" on Linux), or none (NotRead: that reader does not
// read the key).
class Default {
public:
    constexpr Default(const char* text)
        : m_text(text)
    {
    }
    static constexpr Default skinDirectory()
    {
        Default value(nullptr);
        value.m_skinDirectory = true;
        return value;
    }
    static constexpr Default driveRoot()
    {
        Default value(nullptr);
        value.m_driveRoot = true;
        return value;
    }
    constexpr bool isRead() const { return m_text || m_skinDirectory || m_driveRoot; }
    constexpr const char* text() const { return m_text; }
    QString value() const;

private:
    const char* m_text;
    bool m_skinDirectory = false;
    bool m_driveRoot = false;
};

inline constexpr Default NotRead { nullptr };
inline constexpr Default DefaultSkinDirectory = Default::skinDirectory();
inline constexpr Default DefaultDriveRoot = Default::driveRoot();

// A text value and each reader's default.
struct TextKey {
    const char* section;
    const char* key;
    Default clockWindow;
    Default launch;
    Default dialog;
};

// A whole number, read by one reader. Its writer spells the section and the key in
// another letter case; the store compares names without regard to case, so both
// spellings name one value.
struct IntegerKey {
    const char* section;
    const char* key;
    const char* writtenSection;
    const char* writtenKey;
    Reader reader;
    qint32 defaultValue;
};

// The sections; the two form sections as their readers and as their writers spell them.
inline constexpr const char* Options = "Options";
inline constexpr const char* MainForm = "MainForm";
inline constexpr const char* MainFormWritten = "Mainform";
inline constexpr const char* OptionsForm = "OptionsForm";
inline constexpr const char* OptionsFormWritten = "Optionsform";

// clang-format off
//                                  section  key          clock window               launch   dialog
inline constexpr TextKey File      { Options, "file",      "Click to set up program", "",      ""      };
inline constexpr TextKey Params    { Options, "params",    "",                        "",      ""      };
inline constexpr TextKey Dir       { Options, "dir",       NotRead,                   "",      DefaultDriveRoot };
inline constexpr TextKey Hour      { Options, "hour",      "07",                      NotRead, "7"     };
inline constexpr TextKey Min       { Options, "min",       "00",                      NotRead, "0"     };
inline constexpr TextKey TextColor { Options, "TextColor", "Lime",                    NotRead, "Lime"  };
inline constexpr TextKey BackColor { Options, "BackColor", "Black",                   NotRead, "Black" };
inline constexpr TextKey SkinDir   { Options, "skindir",   DefaultSkinDirectory,      NotRead,
                                     DefaultSkinDirectory };

// section, key; as written; reader, default
inline constexpr IntegerKey MainFormTop { MainForm, "top", MainFormWritten, "Top", ClockWindow, 0 };
inline constexpr IntegerKey MainFormLeft { MainForm, "left", MainFormWritten, "Left", ClockWindow, 0 };
inline constexpr IntegerKey OptionsFormTop { OptionsForm, "top", OptionsFormWritten, "Top", Dialog, 0 };
inline constexpr IntegerKey OptionsFormLeft { OptionsForm, "left", OptionsFormWritten, "Left", Dialog, 0 };
// clang-format on

// The reads of one reader: a read names its key and gets this reader's default. A
// reader given a memory of reported texts reports each distinct error text once for the
// life of that memory (the start-up's: the clock window's creation and the dialog's load).
class SettingsReader {
public:
    explicit SettingsReader(Reader reader, ReportedTexts* reported = nullptr)
        : m_reader(reader)
        , m_reported(reported)
    {
    }

    // The stored value, or the default; a store error is raised.
    QString text(const TextKey& key) const;
    qint32 integer(const IntegerKey& key) const;
    // The same, but a store error is reported and gives the default.
    QString textOrDefault(const TextKey& key) const;
    qint32 integerOrDefault(const IntegerKey& key) const;
    // This reader's default of a key.
    QString defaultText(const TextKey& key) const;

    // Runs a step whose error must not stop the steps after it: the error is reported.
    template <typename Step> void run(Step&& step) const
    {
        runReported(std::forward<Step>(step), m_reported);
    }
    // Reports the exception being handled; call only inside a catch block.
    void reportCurrentException() const;

private:
    Reader m_reader;
    ReportedTexts* m_reported;
};

// A read whose default is not in the table as it stands: the dialog's close reads the start
// time back with the texts it has just written, the clock window's program line shows its
// default translated.
QString readText(const TextKey& key, const QString& defaultValue);

// Writes spell the names as their writers do.
void write(const TextKey& key, const QString& value);
void write(const IntegerKey& key, qint32 value);

// The default skin directory: the program directory followed by "skins/default" when
// that directory exists, else "skins/default" in the installed data directory.
QString defaultSkinDirectory();

// The skin directory as stored, or the default; read afresh at every call.
QString SkinDirectory();

}
