<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AboutPanel</name>
    <message>
        <source>Solvane</source>
        <translation>Solvane</translation>
    </message>
    <message>
        <source>Version 0.1 Beta</source>
        <translation>Version 0.1 bêta</translation>
    </message>
    <message>
        <source>By the Solvane team</source>
        <translation>Par l’équipe Solvane</translation>
    </message>
    <message>
        <source>A program timer: at the start time it opens the program you chose, then it ends.</source>
        <translation>Programmateur : à l’heure de départ, il ouvre le programme choisi, puis se ferme.</translation>
    </message>
    <message>
        <source>Solvane team</source>
        <translation>Équipe Solvane</translation>
    </message>
</context>
<context>
    <name>Appearance</name>
    <message>
        <source>The skin directory &quot;%1&quot; does not answer; the built-in pictures are shown</source>
        <translation>Le dossier du thème « %1 » ne répond pas ; les images intégrées sont affichées</translation>
    </message>
    <message>
        <source>The skin bitmap &quot;%1&quot; is %2 x %3 pixels, more than %4 on a side; it is not shown</source>
        <translation>L’image du thème « %1 » mesure %2 × %3 pixels, plus de %4 par côté ; elle n’est pas affichée</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
</context>
<context>
    <name>DirectoryListBox</name>
    <message>
        <source>Cannot open the directory &quot;%1&quot;: %2</source>
        <translation>Impossible d’ouvrir le dossier « %1 » : %2</translation>
    </message>
    <message>
        <source>it does not answer</source>
        <translation>il ne répond pas</translation>
    </message>
</context>
<context>
    <name>LaunchFailure</name>
    <message>
        <source>Solvane could not start the program</source>
        <translation>Solvane n’a pas pu lancer le programme</translation>
    </message>
</context>
<context>
    <name>MissedMinute</name>
    <message>
        <source>Missed %1</source>
        <translation>Départ manqué : %1</translation>
    </message>
    <message>
        <source>Open now</source>
        <translation>Ouvrir maintenant</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Ignorer</translation>
    </message>
</context>
<context>
    <name>ShellOpen</name>
    <message>
        <source>cannot open &quot;%1&quot;: %2</source>
        <translation>Impossible d’ouvrir « %1 » : %2</translation>
    </message>
    <message>
        <source>xdg-open not found in PATH</source>
        <translation>xdg-open introuvable dans le PATH</translation>
    </message>
    <message>
        <source>cannot start xdg-open: %1</source>
        <translation>impossible de lancer xdg-open : %1</translation>
    </message>
    <message>
        <source>no file given</source>
        <translation>aucun fichier indiqué</translation>
    </message>
    <message>
        <source>no such working directory &quot;%1&quot;</source>
        <translation>le dossier de travail « %1 » n’existe pas</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ce fichier n’existe pas</translation>
    </message>
    <message>
        <source>cannot start: %1</source>
        <translation>lancement impossible : %1</translation>
    </message>
    <message>
        <source>the launcher ended before it answered</source>
        <translation>le lanceur s’est arrêté avant de répondre</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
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
        <translation>Heure</translation>
    </message>
    <message>
        <source>Start time</source>
        <translation>Départ</translation>
    </message>
    <message>
        <source>Click to set up start time</source>
        <translation>Cliquer pour régler l’heure de départ</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>Click to set up program</source>
        <translation>Cliquer pour choisir le programme</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Agrandir</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Hide to tray</source>
        <translation>Réduire dans la zone de notification</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>General &amp; Time</source>
        <translation>Général et heure</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programme</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Heure de départ</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Text Color</source>
        <translation>Couleur du texte</translation>
    </message>
    <message>
        <source>Text Background</source>
        <translation>Fond du texte</translation>
    </message>
    <message>
        <source>Skin Directory</source>
        <translation>Dossier du thème</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Fichier :</translation>
    </message>
    <message>
        <source>Parameters:</source>
        <translation>Paramètres :</translation>
    </message>
    <message>
        <source>Start hour</source>
        <translation>Heure de départ (heures)</translation>
    </message>
    <message>
        <source>Start minute</source>
        <translation>Heure de départ (minutes)</translation>
    </message>
    <message>
        <source>Text colour</source>
        <translation>Couleur du texte</translation>
    </message>
    <message>
        <source>Background colour</source>
        <translation>Couleur du fond</translation>
    </message>
    <message>
        <source>Skin directory</source>
        <translation>Dossier du thème</translation>
    </message>
    <message>
        <source>Drive</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Program directory</source>
        <translation>Dossier du programme</translation>
    </message>
    <message>
        <source>Program file list</source>
        <translation>Fichiers du programme</translation>
    </message>
    <message>
        <source>File type</source>
        <translation>Type de fichier</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>All files (*.*)|*.*</source>
        <comment>Descriptions and masks alternating, separated by |: translate the description, keep the mask</comment>
        <translation>Tous les fichiers (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>TRUrllabel</name>
    <message>
        <source>Must be only on MAIL type</source>
        <translation>Uniquement pour le type MAIL</translation>
    </message>
</context>
<context>
    <name>UpDownControl</name>
    <message>
        <source>%1 up</source>
        <translation>%1 : augmenter</translation>
    </message>
    <message>
        <source>%1 down</source>
        <translation>%1 : diminuer</translation>
    </message>
</context>
<context>
    <name>TrayBalloons</name>
    <message>
        <source>Click this message: %1</source>
        <translation>Cliquez sur ce message : %1</translation>
    </message>
</context>
</TS>
