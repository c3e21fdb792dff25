<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="fr_FR">
<context>
    <name>RJT</name>
    <message>
        <source>o</source>
        <translation></translation>
    </message>
    <message>
        <source>Ko</source>
        <translation></translation>
    </message>
    <message>
        <source>Mo</source>
        <translation></translation>
    </message>
    <message>
        <source>Go</source>
        <translation></translation>
    </message>
    <message>
        <source>Disque local</source>
        <translation></translation>
    </message>
    <message>
        <source>Unite amovible</source>
        <translation>Unité amovible</translation>
    </message>
    <message>
        <source>Lecteur reseau</source>
        <translation>Lecteur réseau</translation>
    </message>
    <message>
        <source>Dossiers Locaux</source>
        <translation></translation>
    </message>
    <message>
        <source>Fermeture dans</source>
        <translation></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation></translation>
    </message>
    <message>
        <source>Oui</source>
        <translation></translation>
    </message>
    <message>
        <source>Non</source>
        <translation></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation></translation>
    </message>
    <message>
        <source>Date de compilation:</source>
        <translation></translation>
    </message>
    <message>
        <source>Ces options sont specifiquement dediees a la maintenance de l&apos;application et permettent d&apos;envoyer en toute confidentialite des informations a l&apos;equipe</source>
        <translation>Ces options sont spécifiquement dédiées à la maintenance de l&apos;application et permettent d&apos;envoyer en toute confidentialité des informations à l&apos;équipe</translation>
    </message>
    <message>
        <source>Ces informations seront uniquement utilisees pour corriger et ameliorer l&apos;application</source>
        <translation>Ces informations seront uniquement utilisées pour corriger et améliorer l&apos;application</translation>
    </message>
    <message>
        <source>envoi le journal d&apos;activite de l&apos;application</source>
        <translation>envoi le journal d&apos;activité de l&apos;application</translation>
    </message>
    <message>
        <source>provoque un crash de l&apos;application et demande l&apos;envoi d&apos;un journal</source>
        <translation></translation>
    </message>
    <message>
        <source>Aide ?</source>
        <translation></translation>
    </message>
    <message>
        <source>Dernier acces :</source>
        <translation>Dernier accès :</translation>
    </message>
    <message>
        <source>Afficher</source>
        <translation></translation>
    </message>
    <message>
        <source>Lancer une sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Annuler la sauvegarde</source>
        <translation></translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation></translation>
    </message>
    <message>
        <source>L&apos;application est hors ligne !</source>
        <translation></translation>
    </message>
    <message>
        <source>Votre selection de donnees est vide !</source>
        <translation>Votre sélection de données est vide !</translation>
    </message>
    <message>
        <source>Carnet d&apos;adresses</source>
        <translation></translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation></translation>
    </message>
    <message>
        <source>Non planifiee</source>
        <translation>Non planifiée</translation>
    </message>
    <message>
        <source>ACCUEIL</source>
        <translation></translation>
    </message>
    <message>
        <source>HISTORIQUE</source>
        <translation></translation>
    </message>
    <message>
        <source>SAUVEGARDE</source>
        <translation></translation>
    </message>
    <message>
        <source>DONNEES</source>
        <translation>DONNÉES</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation></translation>
    </message>
    <message>
        <source>Volume :</source>
        <translation></translation>
    </message>
    <message>
        <source>Nombre de fichiers :</source>
        <translation></translation>
    </message>
    <message>
        <source>En cours : </source>
        <translation></translation>
    </message>
    <message>
        <source>Version</source>
        <translation></translation>
    </message>
    <message>
        <source>Sauvegarde chiffree</source>
        <translation>Sauvegarde chiffrée</translation>
    </message>
    <message>
        <source>Fichier</source>
        <translation></translation>
    </message>
    <message>
        <source>Arborescence en cours de construction</source>
        <translation></translation>
    </message>
</context>
</TS>
