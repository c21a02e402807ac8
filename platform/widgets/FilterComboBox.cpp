// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/widgets/FilterComboBox.h"

#include "platform/widgets/FileListBox.h"

// Turns a filter text into entries that carry their masks as item data, and hands the current mask
// to the bound file list when the user picks an entry or a list is bound.
FilterComboBox::FilterComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    setFilter(QStringLiteral("All files (*.*)|*.*"));
    connect(this, &QComboBox::activated, this, [this] {
        if (m_fileList)
            m_fileList->setMask(mask());
    });
}

void FilterComboBox::setFilter(const QString& filter)
{
    m_filter = filter;
    clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    // "Text|*.txt|Other" makes one pair, and "Other" is left over for the case below.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        addItem(parts[i], parts[i + 1]);
    // A description without its mask stands for every file.
    if (parts.size() % 2 == 1 && !parts.last().isEmpty())
        addItem(parts.last(), QStringLiteral("*.*"));
    setCurrentIndex(count() > 0 ? 0 : -1);
}

QString FilterComboBox::mask() const
{
    const QString value = currentData().toString();
    // An entry with an empty mask, as "All|" makes, also counts as "*.*".
    return value.isEmpty() ? QStringLiteral("*.*") : value;
}

void FilterComboBox::setFileList(FileListBox* list)
{
    m_fileList = list;
    if (m_fileList)
        m_fileList->setMask(mask());
}
