// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Solvane developers

#include "StoredLayout.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// Reads the <rect> of a geometry property; the reader stands on the property's start.
QRect readRect(QXmlStreamReader& xml)
{
    // Starts as an empty rectangle. The move calls keep the size and the set calls keep the
    // corner, so the four fields may come in any order: x 8, y 16, width 281, height 161 gives
    // QRect(8, 16, 281, 161).
    QRect rect;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("rect")) {
            // Passes over the whole foreign element, or the loop would go on inside it.
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const QStringView field = xml.name();
            const int value = xml.readElementText().toInt();
            if (field == QLatin1String("x"))
                rect.moveLeft(value);
            else if (field == QLatin1String("y"))
                rect.moveTop(value);
            else if (field == QLatin1String("width"))
                rect.setWidth(value);
            else if (field == QLatin1String("height"))
                rect.setHeight(value);
        }
    }
    return rect;
}

}

QList<StoredControl> storedLayout(const QString& file)
{
    QFile ui(QDir(qEnvironmentVariable("SOLVANE_SOURCE_DIR")).filePath(QLatin1String("resources/") + file));
    if (!ui.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&ui);
    QList<StoredControl> controls;
    // The names of the enclosing widgets, innermost last.
    QStringList widgets;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("widget")) {
            // Pushed before the widget's properties are read, so a geometry finds its own widget
            // last in the list.
            widgets << xml.attributes().value(QLatin1String("name")).toString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            widgets.removeLast();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("property") && !widgets.isEmpty()
            && xml.attributes().value(QLatin1String("name")) == QLatin1String("geometry")) {
            // With Form, Page and Button open, Button's parent is Page, at index 3 - 2 = 1.
            const QString parent = widgets.size() > 1 ? widgets.at(widgets.size() - 2) : QString();
            // readRect() consumes nothing past the property's end, so the widget's own end tag
            // still reaches this loop and pops its name.
            controls.append({ widgets.last(), parent, readRect(xml) });
        }
    }
    // A malformed or truncated file gives no partial list.
    if (xml.hasError())
        return {};
    return controls;
}
