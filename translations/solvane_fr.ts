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
        <translation>Minuteur de programme : à l’heure dite, il ouvre le programme choisi, puis se termine.</translation>
    </message>
    <message>
        <source>Solvane team</source>
        <translation>Équipe Solvane</translation>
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
        <translation>Heure manquée : %1</translation>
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
        <translation>Heure de départ</translation>
    </message>
    <message>
        <source>Start minute</source>
        <translation>Minute de départ</translation>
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
</context>
<context>
    <name>TRUrllabel</name>
    <message>
        <source>Must be only on MAIL type</source>
        <translation>Uniquement pour le type MAIL</translation>
    </message>
</context>
</TS>
