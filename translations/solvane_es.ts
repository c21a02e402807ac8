<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AboutPanel</name>
    <message>
        <source>Solvane</source>
        <translation>Solvane</translation>
    </message>
    <message>
        <source>Version 0.1 Beta</source>
        <translation>Versión 0.1 beta</translation>
    </message>
    <message>
        <source>By the Solvane team</source>
        <translation>Por el equipo de Solvane</translation>
    </message>
    <message>
        <source>A program timer: at the start time it opens the program you chose, then it ends.</source>
        <translation>Un programador: a la hora de inicio abre el programa elegido y se cierra.</translation>
    </message>
    <message>
        <source>Solvane team</source>
        <translation>Equipo de Solvane</translation>
    </message>
</context>
<context>
    <name>Appearance</name>
    <message>
        <source>The skin directory &quot;%1&quot; does not answer; the built-in pictures are shown</source>
        <translation>La carpeta del tema «%1» no responde; se muestran las imágenes integradas</translation>
    </message>
    <message>
        <source>The skin bitmap &quot;%1&quot; is %2 x %3 pixels, more than %4 on a side; it is not shown</source>
        <translation>La imagen del tema «%1» mide %2 × %3 píxeles, más de %4 por lado; no se muestra</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
</context>
<context>
    <name>DirectoryListBox</name>
    <message>
        <source>Cannot open the directory &quot;%1&quot;: %2</source>
        <translation>No se puede abrir la carpeta «%1»: %2</translation>
    </message>
    <message>
        <source>it does not answer</source>
        <translation>no responde</translation>
    </message>
</context>
<context>
    <name>LaunchFailure</name>
    <message>
        <source>Solvane could not start the program</source>
        <translation>Solvane no pudo iniciar el programa</translation>
    </message>
</context>
<context>
    <name>MissedMinute</name>
    <message>
        <source>Missed %1</source>
        <translation>Inicio omitido: %1</translation>
    </message>
    <message>
        <source>Open now</source>
        <translation>Abrir ahora</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
</context>
<context>
    <name>ShellOpen</name>
    <message>
        <source>cannot open &quot;%1&quot;: %2</source>
        <translation>No se puede abrir «%1»: %2</translation>
    </message>
    <message>
        <source>xdg-open not found in PATH</source>
        <translation>no se encuentra xdg-open en el PATH</translation>
    </message>
    <message>
        <source>cannot start xdg-open: %1</source>
        <translation>no se puede iniciar xdg-open: %1</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>no se indicó ningún archivo</translation>
    </message>
    <message>
        <source>no such working directory &quot;%1&quot;</source>
        <translation>no existe la carpeta de trabajo «%1»</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no existe el archivo</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>no se puede iniciar: %1</translation>
    </message>
    <message>
        <source>the launcher ended before it answered</source>
        <translation>el lanzador terminó antes de responder</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Click to set up start time</source>
        <translation>Pulse para fijar la hora de inicio</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programa</translation>
    </message>
    <message>
        <source>Click to set up program</source>
        <translation>Pulse para elegir el programa</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximizar</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Hide to tray</source>
        <translation>Ocultar en la bandeja</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>General &amp; Time</source>
        <translation>General y hora</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programa</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Hora de inicio</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Color del texto</translation>
    </message>
    <message>
        <source>Text Background</source>
        <translation>Fondo del texto</translation>
    </message>
    <message>
        <source>Skin Directory</source>
        <translation>Carpeta del tema</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Archivo:</translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation>Parámetros:</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>Hora de inicio (horas)</translation>
    </message>
    <message>
        <source>Start minute</source>
        <translation>Hora de inicio (minutos)</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Color del texto</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Color de fondo</translation>
    </message>
    <message>
        <source>Skin directory</source>
        <translation>Carpeta del tema</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Unidad</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Parámetros</translation>
    </message>
    <message>
        <source>Program directory</source>
        <translation>Carpeta del programa</translation>
    </message>
    <message>
        <source>Program file list</source>
        <translation>Archivos del programa</translation>
    </message>
    <message>
        <source>File type</source>
        <translation>Tipo de archivo</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>All files (*.*)|*.*</source>
        <comment>Descriptions and masks alternating, separated by |: translate the description, keep the mask</comment>
        <translation>Todos los archivos (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>TRUrllabel</name>
    <message>
        <source>Must be only on MAIL type</source>
        <translation>Solo para el tipo MAIL</translation>
    </message>
</context>
<context>
    <name>UpDownControl</name>
    <message>
        <source>%1 up</source>
        <translation>%1: aumentar</translation>
    </message>
    <message>
        <source>%1 down</source>
        <translation>%1: disminuir</translation>
    </message>
</context>
<context>
    <name>TrayBalloons</name>
    <message>
        <source>Click this message: %1</source>
        <translation>Haga clic en este mensaje: %1</translation>
    </message>
</context>
</TS>
