// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "platform/FolderListing.h"

#include <algorithm>
#include <QCollator>

QStringList shownNames(const FolderListing& listing, FolderEntry::Kind kind)
{
    QStringList names;
    for (const FolderEntry& entry : listing.entries)
        if (entry.kind == kind && !entry.hidden)
            names.append(entry.name);
    // As QDir sorts by name, letter case aside, in the user's locale; names that differ
    // only in case (left to chance by QDir) in the order of their characters.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}
