<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutPanel</name>
    <message>
        <source>Solvane</source>
        <translation>Solvane</translation>
    </message>
    <message>
        <source>Version 0.1 Beta</source>
        <translation>Version 0.1 Beta</translation>
    </message>
    <message>
        <source>By the Solvane team</source>
        <translation>Vom Solvane-Team</translation>
    </message>
    <message>
        <source>A program timer: at the start time it opens the program you chose, then it ends.</source>
        <translation>Ein Programm-Wecker: Zur Startzeit öffnet er das gewählte Programm und beendet sich.</translation>
    </message>
    <message>
        <source>Solvane team</source>
        <translation>Solvane-Team</translation>
    </message>
</context>
<context>
    <name>Appearance</name>
    <message>
        <source>The skin directory &quot;%1&quot; does not answer; the built-in pictures are shown</source>
        <translation>Das Skin-Verzeichnis „%1“ antwortet nicht; es werden die eingebauten Bilder gezeigt</translation>
    </message>
    <message>
        <source>The skin bitmap &quot;%1&quot; is %2 x %3 pixels, more than %4 on a side; it is not shown</source>
        <translation>Das Skin-Bild „%1“ ist %2 × %3 Pixel groß, mehr als %4 je Seite; es wird nicht gezeigt</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>DirectoryListBox</name>
    <message>
        <source>Cannot open the directory &quot;%1&quot;: %2</source>
        <translation>Das Verzeichnis „%1“ lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>it does not answer</source>
        <translation>es antwortet nicht</translation>
    </message>
</context>
<context>
    <name>LaunchFailure</name>
    <message>
        <source>Solvane could not start the program</source>
        <translation>Solvane konnte das Programm nicht starten</translation>
    </message>
</context>
<context>
    <name>MissedMinute</name>
    <message>
        <source>Missed %1</source>
        <translation>Verpasst: %1</translation>
    </message>
    <message>
        <source>Open now</source>
        <translation>Jetzt öffnen</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Verwerfen</translation>
    </message>
</context>
<context>
    <name>ShellOpen</name>
    <message>
        <source>cannot open &quot;%1&quot;: %2</source>
        <translation>„%1“ lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>xdg-open not found in PATH</source>
        <translation>xdg-open ist im PATH nicht zu finden</translation>
    </message>
    <message>
        <source>cannot start xdg-open: %1</source>
        <translation>xdg-open lässt sich nicht starten: %1</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>keine Datei angegeben</translation>
    </message>
    <message>
        <source>no such working directory &quot;%1&quot;</source>
        <translation>das Arbeitsverzeichnis „%1“ gibt es nicht</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>Start nicht möglich: %1</translation>
    </message>
    <message>
        <source>the launcher ended before it answered</source>
        <translation>der Startprozess hat sich vor seiner Antwort beendet</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>Click to set up start time</source>
        <translation>Klicken, um die Startzeit einzustellen</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Click to set up program</source>
        <translation>Klicken, um das Programm einzustellen</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Hide to tray</source>
        <translation>In den Infobereich minimieren</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>General &amp; Time</source>
        <translation>Allgemein &amp; Zeit</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Text Background</source>
        <translation>Texthintergrund</translation>
    </message>
    <message>
        <source>Skin Directory</source>
        <translation>Skin-Verzeichnis</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation>Parameter:</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>Startstunde</translation>
    </message>
    <message>
        <source>Start minute</source>
        <translation>Startminute</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Textfarbe</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Skin directory</source>
        <translation>Skin-Verzeichnis</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Laufwerk</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Program directory</source>
        <translation>Programmverzeichnis</translation>
    </message>
    <message>
        <source>Program file list</source>
        <translation>Programmdateien</translation>
    </message>
    <message>
        <source>File type</source>
        <translation>Dateityp</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>All files (*.*)|*.*</source>
        <comment>Descriptions and masks alternating, separated by |: translate the description, keep the mask</comment>
        <translation>Alle Dateien (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>TRUrllabel</name>
    <message>
        <source>Must be only on MAIL type</source>
        <translation>Nur für den Typ MAIL</translation>
    </message>
</context>
<context>
    <name>UpDownControl</name>
    <message>
        <source>%1 up</source>
        <translation>%1 erhöhen</translation>
    </message>
    <message>
        <source>%1 down</source>
        <translation>%1 verringern</translation>
    </message>
</context>
<context>
    <name>TrayBalloons</name>
    <message>
        <source>Click this message: %1</source>
        <translation>Diese Meldung anklicken: %1</translation>
    </message>
</context>
</TS>
